/*
 * Keeps one event's waveforms in a single locked list and answers questions about a channel by
 * finding the waveform whose id belongs to it. Most accessors go through waveform(), which scans a
 * copy of the pointer list; the Waveform objects are shared, so a change made through a looked-up
 * pointer shows in the record. Looking up leaves the list as it is; waveformIndex and the methods
 * built on it append a waveform when the channel has none. An absent channel is treated like a
 * channel without a waveform.
 */
#include "DovArerevid/accelerator/Auxiliary.hpp"

#include <cmath>

#include "Support/core/concurrency/Progress+Stream.hpp"

namespace DovArerevid {

using Instruments::AuxiliaryChannel;
using Waveforms::Waveform;
using WF = Waveforms::Waveform::WaveformFeature;

// progressUpdates dereferences the stored progress, so a record starts with an object there;
// setProgress must get a non-null one before updates are requested.
Auxiliary::Auxiliary() : progress_(Support::Progress::make(-1)) {}

std::shared_ptr<Auxiliary> Auxiliary::make(std::vector<WaveformPtr> waveforms) {
    auto record = make();
    record->setWaveforms(std::move(waveforms));
    return record;
}

// The copies are complete before the list is replaced in one write, so a reader sees either the
// old list or the new one. Null entries are copied as null, which keeps every position the same as
// in the other record.
void Auxiliary::copyFrom(const Auxiliary& other) {
    if (&other == this) return;
    std::vector<WaveformPtr> copies;
    for (const auto& waveform : other.waveforms()) copies.push_back(waveform ? waveform->copy() : nullptr);
    setWaveforms(std::move(copies));
}

std::shared_ptr<Auxiliary> Auxiliary::copy() const {
    auto record = make();
    record->copyFrom(*this);
    return record;
}

void Auxiliary::encode(Support::Encoder& encoder) const {
    auto container = encoder.keyedContainer();
    container.encode(waveformsKey, waveforms());
}

std::shared_ptr<Auxiliary> Auxiliary::decode(const Support::Decoder& decoder) {
    auto container = decoder.keyedContainer();
    std::vector<WaveformPtr> waveforms;
    container.decodeIfPresent(waveformsKey, waveforms);
    return make(std::move(waveforms));
}

Support::AsyncStream<double> Auxiliary::progressUpdates() {
    Support::AsyncStream<double> stream;
    auto progress = this->progress();
    // The callback holds the record weakly, so a running observation does not keep the record
    // alive. On a record not owned by a shared_ptr the weak pointer is empty and the callback does
    // nothing.
    std::weak_ptr<Auxiliary> weakSelf = weak_from_this();
    auto slot = std::make_shared<Support::Cancellable>();
    // The slot is stored while still empty because the callback may run during the observe call
    // below. Its address also identifies this call: the callback resets the subscription only if
    // it still holds this slot, so an older stream that ends late cannot clear the subscription of
    // a newer one.
    progressSubscription_.write(slot);
    auto clear = [weakSelf, slot] {
        if (auto self = weakSelf.lock())
            self->progressSubscription_.modify([&](auto& current) {
                if (current == slot) current.reset();
            });
    };
    auto observation = Support::observeFractionCompleted(*progress, stream.continuation(), clear);
    // Already at 1.0: the stream has ended and the slot is cleared.
    if (!stream.isFinished()) *slot = std::move(observation);
    return stream;
}

// ---- lookups ----

int64_t Auxiliary::waveformId(AuxiliaryChannel channel) { return Instruments::rawValue(channel) - 1; }

// Null entries are skipped, and with duplicate ids the first in list order wins, as in index() and
// waveformIndex().
Auxiliary::WaveformPtr Auxiliary::waveform(Channel channel) const {
    if (!channel) return nullptr;
    const int64_t id = waveformId(*channel);
    for (const auto& w : waveforms())
        if (w && w->id() == id) return w;
    return nullptr;
}

std::optional<size_t> Auxiliary::index(Channel channel) const {
    if (!channel) return std::nullopt;
    const int64_t id = waveformId(*channel);
    // One copy serves the whole loop, so the size and the elements belong to the same list. The
    // position counts null entries and refers to the list as it was at this call.
    const auto list = waveforms();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->id() == id) return i;
    return std::nullopt;
}

// Adding 1 reverses waveformId, so id 0 is looked up as raw value 1. Null entries and ids that
// give no channel are dropped, hence positions in the result need not agree with index().
std::vector<AuxiliaryChannel> Auxiliary::channels() const {
    std::vector<AuxiliaryChannel> result;
    for (const auto& w : waveforms())
        if (w)
            if (auto c = Instruments::auxiliaryChannel(w->id() + 1)) result.push_back(*c);
    return result;
}

// Matches by id, not by object: a copy of a waveform finds its channel too, provided the record
// holds an entry with that id.
Auxiliary::Channel Auxiliary::channel(const Waveform& waveform) const {
    const int64_t id = waveform.id();
    for (auto c : channels())
        if (waveformId(c) == id) return c;
    return std::nullopt;
}

std::optional<size_t> Auxiliary::waveformIndex(Channel creatingFor) {
    if (!creatingFor) return std::nullopt;
    const int64_t id = waveformId(*creatingFor);
    // Search and append share one lock, so two threads asking for the same missing channel get one
    // new waveform, not two.
    return waveforms_.withLock([&](std::vector<WaveformPtr>& list) -> size_t {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] && list[i]->id() == id) return i;
        list.push_back(Waveform::make(Support::UUID(), id, Waveforms::RawDataSource::waveform,
                                      Waveforms::RawDataConversionMethod::factor, 1.0f, ""));
        return list.size() - 1;
    });
}

Auxiliary::WaveformPtr Auxiliary::waveformCreating(Channel channel) {
    const auto i = waveformIndex(channel);
    if (!i) return nullptr;
    return waveforms_.withLock([&](const std::vector<WaveformPtr>& list) { return list[*i]; });
}

// The body runs after the list lock is released, so it may call back into the record.
void Auxiliary::withWaveformCreating(Channel channel, const std::function<void(Waveform&)>& body) {
    if (auto w = waveformCreating(channel)) body(*w);
}

void Auxiliary::withWaveform(Channel channel, const std::function<void(Waveform&)>& body) const {
    if (auto w = waveform(channel)) body(*w);
}

// ---- lookups with a spectrometer ----

std::optional<Instruments::WaveformDefinition> Auxiliary::definition(Channel channel, const SpectrometerPtr& in) {
    if (!channel || !in) return std::nullopt;
    return in->auxiliaryDefinitionAtPosition(*channel);
}

std::optional<Instruments::GridSensorDefinition> Auxiliary::gridSensorDefinition(Channel channel,
                                                                                 const SpectrometerPtr& in) {
    auto d = definition(channel, in);
    if (!d) return std::nullopt;
    return d->gridSensorDefinition;
}

Waveforms::WaveformType Auxiliary::waveformType(Channel channel, const SpectrometerPtr& in) {
    auto d = definition(channel, in);
    return d ? d->waveformType : Waveforms::WaveformType::undefined;
}

// A waveform whose id matches no channel of the record passes an empty channel on and comes out as
// undefined.
Waveforms::WaveformType Auxiliary::waveformType(const Waveform& of, const SpectrometerPtr& in) const {
    return waveformType(channel(of), in);
}

Auxiliary::Channel Auxiliary::referenceChannel(const SpectrometerPtr& in, bool alternateTarget) const {
    if (!in) return std::nullopt;
    // If several channels count as references, the one earliest in the waveform list is returned.
    for (auto c : channels())
        if (in->isReference(c, alternateTarget)) return c;
    return std::nullopt;
}

// ---- per-channel accessors ----

bool Auxiliary::isEmpty(Channel channel) const {
    auto w = waveform(channel);
    return !w || w->hasNoData();
}

bool Auxiliary::isSelected(Channel channel) const {
    auto w = waveform(channel);
    return w && w->isSelected();
}

void Auxiliary::toggleSelection(Channel channel) {
    if (auto w = waveform(channel)) w->modify([](Waveform::Values& v) { v.isSelected = !v.isSelected; });
}

std::optional<double> Auxiliary::baseline(Channel channel) const {
    auto w = waveform(channel);
    if (!w) return std::nullopt;
    return w->baseLine();
}

std::optional<double> Auxiliary::rawNoise(Channel channel) const {
    auto w = waveform(channel);
    // With table conversion there is no raw noise to report, and a stored noise of exactly 0 is
    // treated as no value.
    if (!w || w->rawDataConversionMethod() == Waveforms::RawDataConversionMethod::table) return std::nullopt;
    const double noise = w->rmsNoise();
    if (noise == 0) return std::nullopt;
    return noise;
}

std::optional<double> Auxiliary::physicalNoise(Channel channel) const {
    auto w = waveform(channel);
    if (!w) return std::nullopt;
    // The table path passes on the stored physical noise as it is; the doubling and the zero check
    // below apply to factor conversion only.
    if (w->rawDataConversionMethod() == Waveforms::RawDataConversionMethod::table) return w->physicalRmsNoise();
    const double noise = w->rmsNoise();
    if (noise == 0) return std::nullopt;
    // Twice the RMS, converted by the factor: noise 0.5 with factor 4 gives 2 * 0.5 / 4 = 0.25.
    return 2 * noise / double(w->conversionFactor());
}

std::optional<double> Auxiliary::rawDustAmplitude(Channel channel) const {
    auto w = waveform(channel);
    if (!w) return std::nullopt;
    auto dust = w->rawDustValue();
    if (!dust) return std::nullopt;
    return (*dust)[1];
}

std::optional<Auxiliary::Pair> Auxiliary::riseTime(Channel channel) const {
    auto w = waveform(channel);
    if (!w) return std::nullopt;
    // The second element is a constant 0, not an amplitude.
    return Pair{w->riseTime(), 0};
}

std::optional<Auxiliary::Pair> Auxiliary::impactCharge(Channel channel, bool hasImpactChargeFeature,
                                                       bool impactChargeFeatureIsMaximumAmplitude) const {
    auto w = waveform(channel);
    if (!w || !hasImpactChargeFeature) return std::nullopt;
    auto feature = impactChargeFeatureIsMaximumAmplitude ? w->physicalMaximumAmplitude() : w->physicalImpactValue();
    if (!feature) return std::nullopt;
    // Here the pair is a magnitude and its noise, not time and amplitude. An amplitude of -3 with
    // noise 0.25 gives {3, 0.25}; unknown noise becomes 0, so a 0 does not prove a noiseless
    // channel.
    return Pair{std::abs((*feature)[1]), physicalNoise(channel).value_or(0)};
}

std::optional<double> Auxiliary::dustCharge(Channel channel, bool auxiliaryHasDustChargeFeature,
                                            bool dustChargeIsGridFeatureAmplitude, bool useGridFeature) const {
    auto w = waveform(channel);
    if (!w || !auxiliaryHasDustChargeFeature) return std::nullopt;
    // Both flags must be set for the grid feature to stand in for the dust value; otherwise the
    // physical dust value is used. The sign is kept on either path, unlike in impactCharge.
    if (dustChargeIsGridFeatureAmplitude && useGridFeature) {
        if (auto points = w->featurePoints(WF::physicalGridsValue)) {
            // Four points average the two inner amplitudes: 0, 2, 4, 0 gives (2 + 4) / 2 = 3.
            // Three points take the middle one. Any other count gives none, without falling back
            // to the single grid value, which is used only when no point list exists.
            if (points->size() == 4) return ((*points)[1][1] + (*points)[2][1]) / 2;
            if (points->size() == 3) return (*points)[1][1];
            return std::nullopt;
        }
        auto grid = w->physicalGridValue();
        if (!grid) return std::nullopt;
        return (*grid)[1];
    }
    auto dust = w->physicalDustValue();
    if (!dust) return std::nullopt;
    return (*dust)[1];
}

std::optional<double> Auxiliary::gridFeatureTime(Channel channel) const {
    auto w = waveform(channel);
    if (!w) return std::nullopt;
    // Reads only the single grid value, even when a list of grid points exists; gridFeatureTimes
    // prefers that list.
    auto grid = w->physicalGridValue();
    if (!grid) return std::nullopt;
    return (*grid)[0];
}

std::optional<std::vector<double>> Auxiliary::gridFeatureTimes(Channel channel) const {
    auto w = waveform(channel);
    if (!w) return std::nullopt;
    // An existing but empty point list gives an empty vector, while none means there is neither a
    // list nor a single grid value.
    if (auto points = w->featurePoints(WF::physicalGridsValue)) {
        std::vector<double> times;
        for (const auto& p : *points) times.push_back(p[0]);
        return times;
    }
    auto grid = w->physicalGridValue();
    if (!grid) return std::nullopt;
    return std::vector<double>{(*grid)[0]};
}

std::optional<double> Auxiliary::bulgeTime(Channel channel) const {
    auto w = waveform(channel);
    if (!w) return std::nullopt;
    auto bulge = w->rawBulgeValue();
    if (!bulge) return std::nullopt;
    return (*bulge)[0];
}

void Auxiliary::setBulge(const Pair& bulge, Channel channel) {
    if (auto w = waveform(channel)) w->setRawBulgeValue(bulge);
}

void Auxiliary::clearBulge(Channel channel) {
    if (auto w = waveform(channel)) w->setRawBulgeValue(std::nullopt);
}

std::optional<Auxiliary::Duration> Auxiliary::samplingPeriodDoubled(Channel channel) const {
    auto w = waveform(channel);
    if (!w) return std::nullopt;
    const auto dt = w->dt();
    if (dt.empty()) return std::nullopt;
    // Only the first sampling interval counts: 1e-6 s gives 2e-6 s.
    return Duration(2 * dt[0], CustomUnits::UnitDuration::seconds());
}

bool Auxiliary::hasIssue(Channel channel, Waveforms::WaveformIssues issue) const {
    auto w = waveform(channel);
    return w && w->issues().contains(issue);
}

std::optional<bool> Auxiliary::toggleIssue(Channel channel, Waveforms::WaveformIssues issue) {
    auto w = waveform(channel);
    if (!w) return std::nullopt;
    // The new state is computed and returned inside the same modify call, so the caller gets the
    // value that was written rather than a later read.
    return w->modify([&](Waveform::Values& v) {
        const bool on = !v.issues.contains(issue);
        v.issues.update(issue, on);
        return on;
    });
}

} // namespace DovArerevid
