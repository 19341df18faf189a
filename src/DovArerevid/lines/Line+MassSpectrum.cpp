// A line within its spectrum: its measures from the spectrum's calibration,
// the assignment of its line type, its creation with a line shape and the
// measurement of its peak amplitude.

#include <algorithm>
#include <cmath>

#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "DovArerevid/lines/TimeOfFlight.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"
#include "NumericalMethods/signal/Background.hpp"

namespace DovArerevid {

namespace {

// The j with xs[j] ≤ x < xs[j + 1] in an ascending or descending table: −1
// before the first entry, 0 at it, n − 2 at the last entry, n − 1 after it.
long bracketingIndex(double x, const std::vector<double>& xs) {
    const long n = long(xs.size());
    if (n == 0) return -1;
    const bool ascending = xs.back() >= xs.front();
    // The exact ends are settled before the range tests and the search. Testing the front first
    // also covers a table with a single entry, which gives 0 where the test on the back would give
    // −1.
    if (x == xs.front()) return 0;
    if (x == xs.back()) return n - 2;
    if (ascending ? x < xs.front() : x > xs.front()) return -1;
    if (ascending ? x > xs.back() : x < xs.back()) return n - 1;
    long lo = 0, hi = n - 1;
    // Halves the interval while x stays between entries lo and hi; comparing with the direction
    // lets one test serve both orders. In {10, 20, 30, 40}, x = 30 moves lo to 1 and then to 2,
    // the matching entry. In {40, 30, 20, 10}, x = 20 moves lo to 1 and then hi to 2, so the
    // result is 1, the entry before the match.
    while (hi - lo > 1) {
        const long mid = (lo + hi) / 2;
        if ((x >= xs[size_t(mid)]) == ascending)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

double Line::mass(const MassSpectrum* spectrum) const {
    // Zero stands for an unknown mass, so callers that need a real one have to check the spectrum
    // themselves.
    if (!spectrum) return 0;
    return TimeOfFlight::mass(timeAtPeak(), spectrum->shiftParameter(), spectrum->stretchParameter());
}

double Line::timeSinceShift(const MassSpectrum* spectrum) const { return timeSinceShift(shiftOf(spectrum)); }

std::vector<double> Line::massesAtFWHM(const MassSpectrum* spectrum) const {
    return massesAtFWHM(shiftOf(spectrum), stretchOf(spectrum));
}

double Line::massWidth(const MassSpectrum* spectrum) const { return massWidth(shiftOf(spectrum), stretchOf(spectrum)); }

double Line::massResolution(const MassSpectrum* spectrum) const {
    return massResolution(shiftOf(spectrum), stretchOf(spectrum));
}

double Line::reducedWidthAtFWHM(const MassSpectrum* spectrum) const { return reducedWidthAtFWHM(shiftOf(spectrum)); }

std::optional<double> Line::time(std::optional<double> tau, const MassSpectrum* spectrum) const {
    if (!tau || !spectrum) return std::nullopt;
    return spectrum->shiftParameter() + *tau * lineShape()->timeOfFlightAtPeak();
}

// Turns τ values back into times, undoing setTauRangeFromTimes: with p = 20 and shift 2, {0.95,
// 1.05} becomes {21, 23}. An empty list gives an empty result, while a missing list or spectrum
// gives nullopt.
std::optional<std::vector<double>> Line::times(const std::optional<std::vector<double>>& taus,
                                               const MassSpectrum* spectrum) const {
    if (!taus || !spectrum) return std::nullopt;
    const double shift = spectrum->shiftParameter();
    const double p = lineShape()->timeOfFlightAtPeak();
    std::vector<double> out(taus->size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (*taus)[i] * p + shift;
    return out;
}

void Line::setLineType(const std::optional<Chemistry::LineType>& type, MassSpectrum* spectrum,
                       const QualityThresholds& thresholds) {
    setLineType(type ? &*type : nullptr, spectrum, thresholds);
}

bool Line::setLineType(const Chemistry::LineType* type, MassSpectrum* spectrum, const QualityThresholds& thresholds) {
    const auto newUUID = type ? std::optional(type->uuid) : std::nullopt;
    // This pointer owns the looked-up type for the rest of the method, so the bare pointer passed
    // on below stays valid throughout the call. It remains null when no type is given or the
    // lookup throws.
    std::shared_ptr<const Chemistry::LineType> cached;
    try {
        if (newUUID) cached = Chemistry::LineType::sharedLineType(*newUUID);
    } catch (const std::exception&) {
        // an unreadable reference database counts as no type
    }
    return setLineType(type, cached.get(), spectrum, thresholds);
}

// The assigned type is recorded by its UUID alone; the cached type and the known mass serve only
// the quality assessment. When the assignment does not change, false is returned and the quality
// keeps its value.
bool Line::setLineType(const Chemistry::LineType* type, const Chemistry::LineType* cached, MassSpectrum* spectrum,
                       const QualityThresholds& thresholds, std::optional<double> knownMass) {
    if (!changeLineType(type ? &type->uuid : nullptr, spectrum)) return false;
    assessQuality(shiftOf(spectrum), stretchOf(spectrum), thresholds, cached, knownMass);
    return true;
}

bool Line::changeLineType(const Support::UUID* uuid, MassSpectrum* spectrum) {
    const auto newUUID = uuid ? std::optional(*uuid) : std::nullopt;
    // An assigned type that no longer resolves counts as none.
    const auto oldUUID = lineTypeUUID && sharedLineType() ? lineTypeUUID : std::nullopt;
    // Assigning the type the line already has is no change, and without a spectrum no assignment
    // is made. Callers rely on the false result to skip the quality step.
    if (newUUID == oldUUID || !spectrum) return false;
    // A spectrum must not go on using a reference line whose type has just changed, so the line is
    // released from that role before the new UUID is stored. The match is by id, not by address.
    if (const auto reference = spectrum->referenceLine(); reference && reference->id() == id())
        spectrum->setReferenceLine(nullptr);
    lineTypeUUID = newUUID;
    return true;
}

void Line::updateQuality(const MassSpectrum* spectrum, const QualityThresholds& thresholds) {
    assessQuality(shiftOf(spectrum), stretchOf(spectrum), thresholds);
}

bool Line::lineTypeBelongs(const Chemistry::LineTypeLibrary* library) const {
    if (!library) return false;
    const auto type = lineType();
    return type && library->contains(&*type);
}

// The position of the line's type among the catalog entries of one ion type, ordered by mass, with
// cations as the default. For cations of mass 30 and 20 and an anion of mass 10, the cation list
// is {20, 30} and the type with mass 30 has index 1.
int64_t Line::lineTypeIndex(const Chemistry::LineTypeLibrary* library, std::optional<Support::IonType> ionType) const {
    if (!library) return 0;
    const auto items = library->catalogItems();
    const auto wanted = ionType.value_or(Support::IonType::cation);
    // The candidates point into the local items, which therefore has to outlive them. The stable
    // sort keeps entries of equal mass in catalog order, so the index does not vary between calls.
    std::vector<const Chemistry::LineType*> candidates;
    for (const auto& item : items)
        if (item.ionType == wanted) candidates.push_back(&item);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto* a, const auto* b) { return a->mass < b->mass; });
    const auto type = lineType();
    if (type)
        for (size_t i = 0; i < candidates.size(); ++i)
            if (candidates[i]->uuid == type->uuid) return int64_t(i);
    // A type that is missing or not among the candidates gives the size of the whole catalog,
    // which lies beyond every candidate index. In the example above that is 3, although there are
    // only two cations.
    return int64_t(items.size());
}

std::shared_ptr<Line> Line::make(MassSpectrum* spectrum, Chemistry::LineShapeModel model,
                                 const std::vector<double>& massOffsets) {
    auto line = make();
    line->setIonType(spectrum ? spectrum->ionType() : Support::IonType::cation);
    line->makeLineShape(model, massOffsets, spectrum);
    return line;
}

// Time, amplitude and baseline are stored before the shape is made, because the shape is built
// from the line and would otherwise see its initial values.
std::shared_ptr<Line> Line::make(double timeAtPeak, float amplitude, float baseline, MassSpectrum* spectrum,
                                 Chemistry::LineShapeModel model, const std::vector<double>& massOffsets) {
    auto line = make();
    line->setIonType(spectrum ? spectrum->ionType() : Support::IonType::cation);
    line->setTimeAtPeakValue(timeAtPeak);
    line->setAmplitudeValue(amplitude);
    line->setBaseline(baseline);
    line->makeLineShape(model, massOffsets, spectrum);
    return line;
}

std::shared_ptr<Line> Line::make(double timeAtPeak, MassSpectrum* spectrum, NumericalMethods::NoiseFilter filter,
                                 int filterDepth, Chemistry::LineShapeModel model,
                                 const std::vector<double>& massOffsets) {
    auto line = make();
    line->setTimeAtPeakValue(timeAtPeak);
    line->setIonType(spectrum ? spectrum->ionType() : Support::IonType::cation);
    line->makeLineShape(model, massOffsets, spectrum);
    // The measurement comes last: it looks around the stored peak time and writes its result into
    // the shape as well, so both must be in place. With a null spectrum the amplitude is left as
    // it was.
    line->updateAmplitude(spectrum, std::nullopt, std::nullopt, filter, filterDepth);
    return line;
}

void Line::makeLineShape(Chemistry::LineShapeModel model, const std::vector<double>& massOffsets,
                         MassSpectrum* spectrum) {
    // Replaces the plain shape the constructor put in place.
    setLineShape(LineShape::makeShape(*this, model, massOffsets, spectrum, true));
}

void Line::updateAmplitude(const MassSpectrum* spectrum, const std::optional<std::vector<double>>& givenTimes,
                           const std::optional<std::vector<float>>& givenAmplitudes,
                           NumericalMethods::NoiseFilter filter, int filterDepth) {
    if (!spectrum) return;
    const double peak = timeAtPeak();
    std::vector<double> times;
    std::vector<float> amplitudes;
    // Both lists are needed for the caller's samples to be used, and they are taken as they are,
    // with neither filtering nor background removal. If one is missing, the other is ignored and
    // the spectrum is read.
    if (givenTimes && givenAmplitudes) {
        times = *givenTimes;
        amplitudes = *givenAmplitudes;
    } else {
        // The samples read span one stretch parameter centred on the peak: for a peak at 100 and a
        // stretch of 4, the times from 98 to 102.
        const double half = 0.5 * spectrum->stretchParameter();
        auto samples = spectrum->waveformData(std::vector<double>{peak - half, peak + half});
        if (!samples) return;
        times = std::move(samples->times);
        amplitudes = std::move(samples->amplitudes);
        // The filter runs before the background is subtracted, so it works on the raw waveform and
        // its result is what the subtraction corrects.
        filter.apply(amplitudes, filterDepth, std::nullopt, false, 5, NumericalMethods::WlWaveletType::symlet, 8,
                     NumericalMethods::WlThresholding::mad, {}, 1.0f);
        try {
            if (const auto background = spectrum->background()) background->subtract(amplitudes, times);
        } catch (const std::exception& error) {
            throw LineShapeError::backgroundRemovalFailed(std::string("Failed to remove background from waveform: ") +
                                                          error.what());
        }
    }
    if (times.empty()) return;
    const long i = bracketingIndex(peak, times);
    // Up to three samples on either side of the bracketing one are searched: index 10 gives 7 to
    // 13. At the edges the range shrinks, so a peak before the first sample, with index −1,
    // searches 0 to 2. Taking the upper limit from the amplitudes keeps the loop inside that list
    // even if it is shorter than the times.
    const long lo = std::max(i - 3, 0L);
    const long hi = std::min(i + 3, long(amplitudes.size()) - 1);
    // Starting from zero means the result is never negative: if no sample near the peak is
    // positive, the amplitude becomes 0.
    float a = 0;
    for (long j = lo; j <= hi; ++j)
        if (amplitudes[size_t(j)] > a) a = amplitudes[size_t(j)]; // a NaN never compares greater
    // An unchanged amplitude ends the method here, without a write to the line or its shape.
    // Otherwise both receive the same value below.
    if (a == amplitude()) return;
    setAmplitudeValue(a);
    lineShape()->setAmplitudeAtPeakValue(a);
}

} // namespace DovArerevid
