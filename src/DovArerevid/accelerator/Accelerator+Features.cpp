// The QD feature: feature times from the feature edges, the transit speed, the
// exponential level fits before, inside and after the detector, the feature
// charge and its uncertainty, and the user-driven feature runs.

#include <algorithm>
#include <cmath>
#include <future>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "DovArerevid/DovArerevidLogger.hpp"
#include "DovArerevid/accelerator/Accelerator.hpp"
#include "NumericalMethods/DoubleDescription.hpp"
#include "NumericalMethods/Numerics.hpp"
#include "NumericalMethods/fitting/AsyncMPFit.hpp"
#include "NumericalMethods/signal/SimplifyPolyline.hpp"

namespace DovArerevid {

using CustomUnits::coulombs;
using NumericalMethods::AsyncMPFit;

namespace {

// The share of fitFeature in a run's progress: 1 for the level before the entry and 8 for each of
// the two window fits. Branches that need no fit advance by the whole 17 at once, so these
// constants must change together with the steps in fitFeature.
constexpr int64_t featureFitUnits = 17;
constexpr int64_t windowFitUnits = 8;

// One row each for before, inside and after the detector, holding a, b and c of a + b·exp(c·t).
// fitFeature writes to the rows by index, so all three must exist beforehand.
std::vector<std::vector<float>> zeroFits() { return {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}; }

Charge chargeOf(double value) { return CustomUnits::coulombs(value); }

std::string statusText(AsyncMPFit::MPFitStatus status) {
    return std::string(Support::text(NumericalMethods::MPFitStatus(int(status))));
}

} // namespace

// ---- model functions ----

std::vector<float> Accelerator::exponentialValues(const std::vector<double>& times, const std::vector<float>& p) {
    // p must hold three values; this is not checked. The arithmetic is in single precision, unlike
    // exponentialModel, which the fitter uses. With p = {1, 2, -1} the value at t = 0 is 3.
    std::vector<float> values;
    values.reserve(times.size());
    for (double t : times) values.push_back(p[0] + p[1] * std::exp(p[2] * float(t)));
    return values;
}

std::vector<double> Accelerator::exponentialModel(const std::vector<double>& times, const std::vector<double>& p) {
    std::vector<double> values;
    values.reserve(times.size());
    for (double t : times) values.push_back(p[0] + p[1] * std::exp(p[2] * t));
    return values;
}

float Accelerator::exponentialValue(float time, const std::vector<float>& p) {
    return p[0] + p[1] * std::exp(p[2] * time);
}

std::vector<float> Accelerator::exponentialValues(const std::vector<float>& floatTimes, const std::vector<float>& p) {
    std::vector<float> values;
    values.reserve(floatTimes.size());
    for (float t : floatTimes) values.push_back(exponentialValue(t, p));
    return values;
}

// ---- the QD feature fit ----

void Accelerator::fitQDFeature(const Length& detectorLength, std::stop_token) {
    // Sorts the feature by the direction of its edges. A falling edge is an entry and a rising one
    // an exit; a full transit needs an entry first and, with three or more edges, a rising second
    // edge. The earlier results are cleared first, so a return on the way leaves a zero charge and
    // no fit.
    setFeatureCharge(zeroCharges());
    setFeatureTimes({});
    setFeatureFit({});
    const auto indices = featureEdgeIndex();
    if (indices.empty()) return;

    const double t0 = this->t0(), dt = this->dt();
    std::vector<Duration> times;
    for (int64_t i : indices) times.push_back(CustomUnits::seconds(t0 + dt * double(i)));
    setFeatureTimes(times);

    // An edge falls when the mean level after it is below the one before it;
    // an edge whose neighbouring segments were too short to measure has no direction.
    const auto segments = featureEdgeSegments();
    const auto falls = [&](size_t i) -> std::optional<bool> {
        if (i + 1 >= segments.size() || segments[i].empty() || segments[i + 1].empty()) return std::nullopt;
        return segments[i + 1][0] < segments[i][0];
    };
    const size_t n = indices.size();
    const auto first = falls(0);
    // Without a direction for the first edge only the feature times are kept.
    if (!first) return;
    auto p = progress();
    if (n <= 2 && !*first) {
        // The exit only: the projectile was inside the detector when the record began.
        times[0] = CustomUnits::seconds(t0);
        setFeatureTimes(times);
        // falls(0) had a value, so both segments exist. The level rises by the signal the charge
        // had inside: from -0.30 to 0.00 the step is 0.30, divided by the conversion factor. A
        // step that is not finite leaves the charge at zero.
        const double step = double(segments[1][0] - segments[0][0]);
        if (std::isfinite(step))
            featureCharge_.modify([&](auto& charges) { charges[0] = chargeOf(step / inverseConversionFactor()); });
        if (!p->isCancelled()) p->advance(featureFitUnits);
        return;
    }
    // A single falling edge is an entry without an exit, which gives neither a speed nor a charge.
    if (n == 1) {
        if (!p->isCancelled()) p->advance(featureFitUnits);
        return;
    }
    if (!*first) return;
    if (n >= 3) {
        const auto second = falls(1);
        if (!second || *second) return;
    }
    const double transit = seconds(times[1]) - seconds(times[0]);
    if (!std::isfinite(transit) || !(transit > 0)) return;
    // 0.2 m in 20 µs is 10000 m/s, stored as 10 km/s. The check above keeps zero, negative and NaN
    // transits out of the division.
    speedQD_.modify([&](auto& speeds) { speeds[0] = kilometersPerSecondFromSI(meters(detectorLength) / transit); });
    fitFeature(seconds(times[0]), seconds(times[1]));
}

std::optional<float> Accelerator::baselineLevel(double entry, double exit) const {
    const double d = exit - entry;
    // The window lies wholly before the entry and stops a tenth of the transit short of it, clear
    // of the edge. For an entry at 100 µs and an exit at 120 µs it runs from 94 to 98 µs.
    const auto samples = rawSamples(std::vector<double>{entry - 3 * d / 10, entry - d / 10});
    if (!samples) return std::nullopt;
    const auto m = NumericalMethods::Numerics::moment(samples->second);
    if (!m) return std::nullopt;
    return (*m)[0];
}

// Fills the three rows of featureFit and, for a complete record, the charge. An incomplete record
// has no signal before the entry, so it gets neither the level nor a charge here;
// fitIncompleteFeature sets the charge itself afterwards.
void Accelerator::fitFeature(double entry, double exit) {
    setFeatureFit(zeroFits());
    const bool incomplete = isIncomplete();
    auto p = progress();
    std::optional<float> level;
    if (!incomplete) {
        level = baselineLevel(entry, exit);
        if (level) {
            featureFit_.modify([&](auto& fits) { fits[0] = {*level, 0, 0}; });
            if (p->isCancelled()) return;
            p->advance(1);
        }
    }
    const double d = exit - entry;
    // Window 3 starts from the c that featureFit[1] holds now: the zero of the reset.
    const float startC = featureFit()[1][2];
    // Both fits run at the same time and capture locals by reference, so both must be collected
    // before this method returns. Their results are stored only after that. For an entry at 100 µs
    // and an exit at 120 µs the windows are 102 to 118 µs and 122 to 220 µs.
    auto inside = std::async(std::launch::async, [&] { return fitExponential(entry + d / 10, exit - d / 10, 2); });
    auto after = std::async(std::launch::async, [&] { return fitExponential(exit + d / 10, exit + 5 * d, 3, startC); });
    const auto insideFit = inside.get();
    const auto afterFit = after.get();
    // A window whose fit failed keeps its row of zeros.
    featureFit_.modify([&](auto& fits) {
        if (insideFit) fits[1] = {(*insideFit)[0], (*insideFit)[1], (*insideFit)[2]};
        if (afterFit) fits[2] = {(*afterFit)[0], (*afterFit)[1], (*afterFit)[2]};
    });
    if (incomplete) return;
    // Without the level before the entry or the level inside there is no charge.
    double charge = 0;
    if (level && insideFit) {
        const auto& f = *insideFit;
        // The inside curve is carried back to the moment of entry, which its window leaves out,
        // and compared with the level before. A level of 0.02 and a curve value of -0.28 give a
        // drop of 0.30, which is then converted to charge.
        const float drop = *level - (f[0] + f[1] * std::exp(f[2] * float(entry)));
        charge = double(drop) / inverseConversionFactor();
    }
    featureCharge_.modify([&](auto& charges) { charges[0] = chargeOf(charge); });
}

std::optional<std::array<float, 3>> Accelerator::fitExponential(double from, double to, int window,
                                                                float startC) const {
    // Fits a + b·exp(c·t) to the samples between two times: the samples are thinned by the
    // polyline simplifier, and the start values come from their mean and maximum. Too few samples,
    // cancellation, an exception from the fitter or an unusable result give nothing. fitFeature
    // calls this from two threads at once, so it changes no result of the record.
    const auto samples = rawSamples(std::vector<double>{from, to});
    if (!samples || samples->second.empty()) return std::nullopt;
    const auto& [times, amplitudes] = *samples;
    const auto m = NumericalMethods::Numerics::moment(amplitudes);
    if (!m) return std::nullopt;
    const float mean = (*m)[0], sd = (*m)[1];
    const auto [low, high] = std::minmax_element(amplitudes.begin(), amplitudes.end());
    const long n = long(amplitudes.size());
    // The simplifier takes the time span and the amplitude range of this window, so the thinning
    // follows the data at hand.
    NumericalMethods::SimplifyPolyline simplifier(n, 50, to - from, to - from, *high - *low);
    const auto [x, y] = simplifier.nthPoint(times, amplitudes);

    const auto parameter = [](double value) {
        NumericalMethods::ParameterInfo::Arguments arguments;
        arguments.value = value;
        return NumericalMethods::ParameterInfo::make(arguments);
    };
    NumericalMethods::MPFit::ParameterList start;
    if (window == 2) {
        start = {parameter(0), parameter(mean), parameter(-1)};
    } else {
        const float largest = y.empty() ? mean : *std::max_element(y.begin(), y.end());
        // With startC at 0 the exponential is 1, so the start curve is flat at the largest value:
        // a mean of 0.1 and a maximum of 0.3 give 0.1 + 0.2.
        start = {parameter(mean), parameter(largest - mean), parameter(startC)};
    }
    auto p = progress();
    // Checked before the child is added, so a cancelled run starts no new fit.
    if (p->isCancelled()) return std::nullopt;
    const auto fitter = AsyncMPFit::make([](const std::vector<double>& t, const std::vector<double>& q,
                                            const std::optional<std::vector<double>>&) {
        return exponentialModel(t, q);
    });
    p->addChild(fitter->progress(), windowFitUnits);
    try {
        // get() waits for the fit on this thread and rethrows its exception here, where it is
        // logged and turned into an empty result. Each point carries the same uncertainty, the
        // spread of the whole window.
        const auto result =
            fitter
                ->fitData(x, std::vector<double>(y.begin(), y.end()), std::vector<double>(y.size(), double(sd)),
                          std::nullopt, start, std::nullopt, false, 10, 1e-10, 1e-10, 1e-10)
                .get();
        DovArerevidLogger::logger()->info("Fit staus: {}", statusText(fitter->fitStatus()));
        if (result.parameters.size() < 3) return std::nullopt;
        std::array<float, 3> fitted{};
        for (size_t i = 0; i < 3; ++i) {
            fitted[i] = float(result.parameters[i]);
            // Checked after narrowing, since a double beyond the float range becomes infinite.
            if (!std::isfinite(fitted[i])) return std::nullopt;
        }
        return fitted;
    } catch (const std::exception& e) {
        DovArerevidLogger::logger()->error("MPFit failed - {}", e.what());
        return std::nullopt;
    }
}

void Accelerator::estimateFeatureNoise() {
    // The uncertainty goes to zero first, in its own unit, so that each early return below leaves
    // 0 and not the value of an earlier run.
    featureCharge_.modify([](auto& charges) {
        if (charges.size() > 1) charges[1] = Charge(0, charges[1].unit);
    });
    const auto times = featureTimes();
    const auto fits = featureFit();
    if (times.empty() || fits.size() < 2) return;
    double from, to;
    // An incomplete record has only its exit time, so the stretch inside the detector starts with
    // the record.
    if (isIncomplete()) {
        from = t0();
        to = seconds(times[0]);
    } else {
        if (times.size() < 2) return;
        from = seconds(times[0]);
        to = seconds(times[1]);
    }
    // The same tenth is cut off at both ends as for the inside fit, so the residuals are taken
    // over the stretch that was fitted.
    const double tenth = (to - from) / 10;
    const auto samples = rawSamples(std::vector<Duration>{CustomUnits::seconds(from + tenth),
                                                          CustomUnits::seconds(to - tenth)});
    if (!samples || samples->second.empty()) return;
    // If the inside fit failed, its row is zero, the model is zero throughout, and the spread is
    // that of the raw samples.
    const auto model = exponentialValues(samples->first, fits[1]);
    std::vector<float> residuals(samples->second.size());
    for (size_t i = 0; i < residuals.size(); ++i) residuals[i] = samples->second[i] - model[i];
    const auto m = NumericalMethods::Numerics::moment(residuals);
    if (!m || !std::isfinite((*m)[1])) return;
    const double sigma = double((*m)[1]) / inverseConversionFactor();
    featureCharge_.modify([&](auto& charges) {
        if (charges.size() > 1) charges[1] = chargeOf(sigma);
    });
    const auto charges = featureCharge();
    DovArerevidLogger::logger()->debug("Feature charge: {}±{}fC",
                                       NumericalMethods::doubleDescription(coulombs(charges[0]) * 1e15),
                                       NumericalMethods::doubleDescription(sigma * 1e15));
}

// ---- user-driven runs ----

void Accelerator::appendSegmentStatistics(const std::vector<float>& raw, int64_t from, int64_t to) {
    // Bounds beyond the samples are clamped to them.
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, int64_t(raw.size()) - 1);
    // Both ends are included, so at least five samples are needed. A shorter stretch adds no row
    // at all, and featureEdgeSegments can then hold fewer than three.
    if (to - from < 4) return;
    const auto m = NumericalMethods::Numerics::moment(std::vector<float>(raw.begin() + from, raw.begin() + to + 1));
    if (!m) return;
    featureEdgeSegments_.modify([&](auto& segments) { segments.push_back({(*m)[0], (*m)[1]}); });
}

void Accelerator::assignNewFeatureTimes(const std::vector<double>& givenTimes, const Length& detectorLength,
                                        const WillPerform& willPerform, std::stop_token stop) {
    const auto w = waveform();
    if (!w || givenTimes.size() < 2) return;
    // The two times may come in either order; further ones are ignored.
    const double entryTime = std::min(givenTimes[0], givenTimes[1]), exitTime = std::max(givenTimes[0], givenTimes[1]);
    // Two times on one sample give no transit, so an infinite speed (which
    // the JSON form cannot write either): nothing happens, the results stay.
    const int64_t i0 = w->index(entryTime), i1 = w->index(exitTime);
    if (!(i1 > i0)) return;
    beginProcessing(20);
    announce("Assign new Feature Times", willPerform);
    // Must come before fitFeature, which takes the level before the entry and the charge only for
    // a complete record.
    setIsIncomplete(false);
    setEdgeTime({});
    setEdgeS2N({});
    setFeatureEdgeIndex({i0, i1});
    // A tenth of the transit in samples, at most 100: edges at 1000 and 3000 give 200 and so 100.
    // It keeps the segments clear of the edges.
    const int64_t d = std::min<int64_t>((i1 - i0) / 10, 100);
    const auto raw = w->rawAmplitudes();
    const int64_t last = int64_t(raw.size()) - 1;
    setFeatureEdgeSegments({});
    // Near the start or end of the record the full distance d would leave little to measure, so a
    // quarter of what is there is left out instead. With i0 = 200 and d = 100 the first segment
    // ends at 150; with 240 samples after the exit the third starts 60 after it.
    const int64_t firstEnd = 3 * d >= i0 ? int64_t(0.75f * float(i0)) : i0 - d;
    const int64_t thirdOffset = last - i1 <= 3 * d ? int64_t(float(last - i1) / 4.0f) : d;
    // The order before, inside, after is what the readers of the segments rely on.
    appendSegmentStatistics(raw, 0, firstEnd);
    appendSegmentStatistics(raw, i0 + d, i1 - d);
    appendSegmentStatistics(raw, i1 + thirdOffset, last);
    setDataProcessingMethod(LabProcessingMethod::user);
    const double t0 = this->t0(), dt = this->dt();
    // Taken from the sample indices, not from the given times, so the feature times lie exactly on
    // samples.
    const std::vector<Duration> times{CustomUnits::seconds(t0 + dt * double(i0)),
                                      CustomUnits::seconds(t0 + dt * double(i1))};
    setFeatureTimes(times);
    const double transit = seconds(times[1]) - seconds(times[0]);
    speedQD_.modify([&](auto& speeds) { speeds[0] = kilometersPerSecondFromSI(meters(detectorLength) / transit); });
    // Together with the 17 units of fitFeature this makes up the 20 given to beginProcessing.
    progress()->advance(3);
    announce("Fit QD Feature", willPerform);
    fitFeature(seconds(times[0]), seconds(times[1]));
    if (stop.stop_requested()) {
        cancelRun();
        return;
    }
    estimateFeatureNoise();
    finishRun(stop);
}

void Accelerator::selectFeature(double around, const Length& detectorLength, std::stop_token stop) {
    const auto edges = edgeTime();
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const double a = seconds(edges[i]), b = seconds(edges[i + 1]);
        // Both ends count as inside, and the first match wins: with edges at 10, 30 and 50 µs, a
        // time of 30 µs selects 10 to 30. A time outside all pairs changes nothing.
        if (a <= around && b >= around) {
            assignNewFeatureTimes({a, b}, detectorLength, {}, stop);
            return;
        }
    }
}

void Accelerator::fitIncompleteFeature(const std::vector<double>& levels, double exitTime,
                                       const WillPerform& willPerform, std::stop_token stop) {
    if (levels.size() < 2 || rawAmplitudes().empty()) return;
    beginProcessing(20);
    // Set before fitFeature, which then skips the level before the entry and leaves the charge to
    // this method.
    setIsIncomplete(true);
    const double start = t0();
    setEdgeTime({CustomUnits::seconds(start), CustomUnits::seconds(exitTime)});
    setFeatureFit(zeroFits());
    announce("Fit Incomplete Feature", willPerform);
    // The start of the record stands in for the unseen entry, so the inside window starts a tenth
    // of the stretch after it.
    fitFeature(start, exitTime);
    setFeatureTimes({CustomUnits::seconds(exitTime)});
    std::vector<std::vector<float>> segments;
    for (double level : levels) segments.push_back({float(level), 0});
    setFeatureEdgeSegments(segments);
    // The charge comes from the two given levels, not from the fit: 0.05 and -0.25 differ by 0.30,
    // whichever comes first.
    featureCharge_.modify(
        [&](auto& charges) { charges[0] = chargeOf(std::abs(levels[1] - levels[0]) / inverseConversionFactor()); });
    setEdgeS2N({});
    setFeatureEdgeIndex({});
    finishRun(stop);
}

void Accelerator::shiftTime(double by) {
    if (rawAmplitudes().empty()) return;
    setT0(t0() - by);
    const auto shift = [by](std::vector<Duration>& times) {
        // The shift is converted to the unit of each time, which keeps its unit.
        for (auto& t : times) t = Duration(t.value - CustomUnits::seconds(by).converted(t.unit).value, t.unit);
    };
    featureTimes_.modify(shift);
    edgeTime_.modify(shift);
    // The curve must keep its values at the shifted times. Since t = t' + by, b·exp(c·t) equals
    // b·exp(c·by)·exp(c·t'), so b takes the extra factor: c = -2 and a shift of 0.5 scale it by
    // about 0.37. The row before the entry is a constant and needs no change, and a record without
    // a fit has no rows to adjust.
    featureFit_.modify([&](auto& fits) {
        if (fits.size() != 3) return;
        for (size_t k : {size_t(1), size_t(2)})
            if (fits[k].size() >= 3) fits[k][1] *= std::exp(fits[k][2] * float(by));
    });
}

} // namespace DovArerevid
