// Waveform operations of the auxiliary channels: resampling, inversion, the
// time frame, cropping, noise, the derivative and the grid-feature fits.

#include <algorithm>
#include <cmath>

#include "DovArerevid/DovArerevidLogger.hpp"
#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "Instruments/definitions/GridFeatureType.hpp"
#include "NumericalMethods/Numerics.hpp"

namespace DovArerevid {

using Waveforms::Feature;
using Waveforms::Waveform;
using WF = Waveforms::Waveform::WaveformFeature;

namespace {

// Times are held in seconds, so the interval is multiplied by 1e9 for the log: 2e-9 is written as
// 2 ns. A waveform without a sample interval is logged as 0.
void logResampled(const Waveform& w) {
    const auto dt = w.dt();
    DovArerevidLogger::logger()->info("Resampled auxiliary waveform {} -> dt: {:f}ns", w.name(),
                                      (dt.empty() ? 0.0 : dt[0]) * 1e9);
}

// Works on its own copy of the map, so the caller's features stay as they were until the result is
// stored with setFeatures. Both the main time and the list of times of a feature move, which keeps
// them consistent.
Waveform::FeatureMap moved(Waveform::FeatureMap features, double by) {
    for (auto& [key, feature] : features) {
        feature.time += by;
        for (auto& t : feature.times) t += by;
    }
    return features;
}

// Moves the features and the fitted model by `by`; a model that cannot move fails the shift.
void moveFeaturesAndFit(Waveform& w, double by) {
    w.setFeatures(moved(w.features(), by));
    // Without a fit there is no model to move, and the features alone are shifted.
    if (!w.isFitted()) return;
    try {
        w.shiftFitTimes(by);
    } catch (...) {
        throw AuxiliaryProcessingError::failedToShiftTimeFrame();
    }
}

} // namespace

// Resamples all waveforms or, when cancelled, none. Cancellation is checked between waveforms
// only, so one that has begun is finished first.
void Auxiliary::resample(double to) {
    const auto list = waveforms();
    if (list.empty()) return;
    // The copy has to be taken before the first waveform changes, since it is what a cancelled run
    // goes back to.
    auto backup = make();
    backup->copyFrom(*this);
    auto progress = this->progress();
    // Each waveform counts for 10 units, matching the advance in the loop: three waveforms give a
    // total of 30.
    progress->setTotalUnitCount(10 * int64_t(list.size()));
    for (const auto& w : list) {
        if (progress->isCancelled()) {
            // Waveforms earlier in the list already have the new interval here; going back to the
            // copy avoids a mix of old and new ones.
            copyFrom(*backup);
            return;
        }
        w->resample(to);
        logResampled(*w);
        progress->advance(10);
    }
}

// Handles a single waveform, so it takes no backup and does not look for cancellation. An unknown
// channel is ignored.
void Auxiliary::resample(Channel channel, double to) {
    auto w = waveform(channel);
    if (!w) return;
    auto progress = this->progress();
    progress->setTotalUnitCount(10);
    w->resample(to);
    logResampled(*w);
    progress->advance(10);
}

void Auxiliary::invert(Channel channel) {
    auto w = waveform(channel);
    if (!w) return;
    auto progress = this->progress();
    progress->setTotalUnitCount(10);
    w->invert();
    DovArerevidLogger::logger()->info("Inverted auxiliary waveform {}", w->name());
    progress->advance(10);
}

// Moves the origin of time forward by `by`, so every stored time gets smaller: with `by` = 2, a
// start time of 5 becomes 3. Start time, features, trend and fit must all move together to stay
// aligned with the samples.
void Auxiliary::shiftTimeFrame(double by) {
    for (const auto& w : waveforms()) {
        // A waveform without a first sample time keeps its empty time axis.
        auto t0 = w->t0();
        if (!t0.empty()) {
            t0[0] -= by;
            w->setT0(t0);
        }
        w->setFeatures(moved(w->features(), -by));
        // The trend model moves with the samples, back by `by`.
        w->shiftTrend(-by);
        if (w->isFitted()) {
            try {
                w->shiftFitTimes(-by);
            } catch (...) {
                throw AuxiliaryProcessingError::failedToShiftTimeFrame();
            }
        }
    }
}

// Moves features and fit against the samples, as start time and trend stay in place. The sign is
// opposite to shiftTimeFrame: a positive `by` makes the times later.
void Auxiliary::shiftFeatures(double by) {
    for (const auto& w : waveforms()) moveFeaturesAndFit(*w, by);
}

// Gives the moved features without storing them; the waveform and its fit do not change.
Waveform::FeatureMap Auxiliary::shiftedFeatures(const Waveform& of, double by) { return moved(of.features(), by); }

// Measures the shift on the first waveform and applies it to all, which presumes that they share a
// start time. From 1e-6 to 3e-6, features, fits and trends move by 2e-6.
void Auxiliary::setStartTime(double time) {
    const auto list = waveforms();
    if (list.empty()) return;
    const auto first = list.front()->t0();
    // A difference below 1e-8 s counts as already being at the requested time.
    if (first.empty() || std::abs(time - first[0]) < 1e-8) return;
    const double d = time - first[0];
    for (const auto& w : list) {
        moveFeaturesAndFit(*w, d);
        w->shiftTrend(d);
        auto t0 = w->t0();
        if (!t0.empty()) {
            t0[0] = time;
            w->setT0(t0);
        }
    }
}

void Auxiliary::crop(Channel channel, const std::vector<double>& to) {
    if (auto w = waveform(channel)) crop(*w, to);
}

// Keeps the part between to[0] and to[1] and drops features that fall outside it. Anything but two
// bounds, or a waveform without a time range, leaves everything unchanged.
void Auxiliary::crop(Waveform& w, const std::vector<double>& to) {
    if (to.size() != 2) return;
    const auto range = w.timeRange();
    if (!range) return;
    const double a = to[0], b = to[1], s = (*range)[0], e = (*range)[1];
    // The waveform lies wholly inside the bounds, so there is nothing to cut.
    if (s > a && e < b) return;
    if (b < e) w.trimAfter(b);
    if (s < a) {
        w.trimBefore(a);
        auto t0 = w.t0();
        if (t0.empty())
            t0 = {a};
        else
            t0[0] = a;
        w.setT0(t0);
    }
    // The bounds themselves count as inside, so a feature exactly at `a` or `b` is kept.
    const auto outside = [&](double t) { return t < a || t > b; };
    const std::pair<WF, WF> pairs[] = {{WF::rawMaximumAmplitude, WF::physicalMaximumAmplitude},
                                       {WF::rawImpactValue, WF::physicalImpactValue},
                                       {WF::rawDustValue, WF::physicalDustValue}};
    // The time of the raw feature decides for both, so that a raw value and its physical
    // counterpart disappear together.
    for (const auto& [raw, physical] : pairs) {
        const auto value = w.feature(raw);
        if (value && outside((*value)[0])) {
            w.setFeature(raw, std::nullopt);
            w.setFeature(physical, std::nullopt);
        }
    }
    // These levels have no raw counterpart here and are judged by their own times.
    for (WF level : {WF::physical10PercentAmplitude, WF::physical50PercentAmplitude, WF::physical90PercentAmplitude}) {
        const auto value = w.feature(level);
        if (value && outside((*value)[0])) w.setFeature(level, std::nullopt);
    }
}

void Auxiliary::estimateNoise(const std::vector<double>& between, Channel channel) {
    if (between.size() != 2) return;
    auto w = waveform(channel);
    if (!w) return;
    // With table conversion the noise is taken from the physical amplitudes and stored as physical
    // noise; otherwise it comes from the raw amplitudes.
    if (w->rawDataConversionMethod() == Waveforms::RawDataConversionMethod::table) {
        const auto physical = w->physicalAmplitudesBetween(std::optional<Waveform::Interval>(between));
        if (!physical) return;
        if (auto m = NumericalMethods::Numerics::moment(*physical)) w->setPhysicalRmsNoise((*m)[1]);
        return;
    }
    auto samples = w->timesAndRawAmplitudesBetween(std::optional<Waveform::Interval>(between));
    if (!samples) return;
    auto& [times, amplitudes] = *samples;
    // Subtracting the trend keeps a slow drift within the interval from counting as noise. The
    // trend is evaluated at the sample times, so equal indices belong together.
    if (auto trend = w->trendValues(times))
        for (size_t i = 0; i < amplitudes.size() && i < trend->size(); ++i) amplitudes[i] -= (*trend)[i];
    if (auto m = NumericalMethods::Numerics::moment(amplitudes)) w->setRmsNoise((*m)[1]);
}

// Computes the sample variance in whole numbers. For 10, 12, 13 the mean is cut to 11, the
// deviations are -1, 1, 2 and the result is (6 - 4 / 3) / 2 = 2.
std::optional<int64_t> Auxiliary::dnVariance(Channel channel, int64_t start, int64_t count) const {
    auto w = waveform(channel);
    // At least two samples are needed, as the divisor is count - 1.
    if (!w || count < 2 || start < 0) return std::nullopt;
    const auto dn = w->amplitudeDN();
    if (!dn || !(start + count < int64_t(dn->size()))) return std::nullopt;
    int64_t sum = 0;
    for (int64_t i = start; i < start + count; ++i) sum += (*dn)[size_t(i)];
    const int64_t mean = sum / count;
    int64_t sumD = 0, sumD2 = 0;
    for (int64_t i = start; i < start + count; ++i) {
        const int64_t d = int64_t((*dn)[size_t(i)]) - mean;
        sumD += d;
        sumD2 += d * d;
    }
    // The second term corrects for the truncated mean; with an exact mean the deviations would sum
    // to zero and it would vanish.
    return (sumD2 - sumD * sumD / count) / (count - 1);
}

// Covers the span from time 0 to the physical maximum, so that feature has to be set beforehand.
void Auxiliary::differentiate(Channel channel) {
    auto w = waveform(channel);
    if (!w || w->hasNoData()) return;
    const auto maximum = w->physicalMaximumAmplitude();
    if (!maximum) return;
    w->differentiate({0, (*maximum)[0]}, NumericalMethods::TvRegDiff::Scale::small, std::nullopt, 100);
}

std::optional<std::vector<double>> Auxiliary::gridFeatureParameters(Channel channel, const SpectrometerPtr& in) const {
    const auto sensor = gridSensorDefinition(channel, in);
    auto w = waveform(channel);
    if (!sensor || !w || !w->isFitted()) return std::nullopt;
    auto parameters = w->fitParameters();
    auto uncertainties = w->fitParameterUncertainties();
    if (!parameters || !uncertainties) return std::nullopt;
    // A triangle fit without its charge parameter and both uncertainties gives nothing.
    if (sensor->featureType == Instruments::GridFeatureType::triangle &&
        (parameters->size() < 2 || uncertainties->size() < 3))
        return std::nullopt;
    for (auto& p : *parameters) p *= 1e-15;
    for (auto& u : *uncertainties) u *= 1e-15;
    return Instruments::triangleFeatureParameters(sensor->featureType, *parameters, *uncertainties);
}

// Gives triangle fits with fewer than three parameters one more, set to 0. A fit with two ends up
// with three and is skipped on a second call.
void Auxiliary::upgradeGridFeatureFits(const SpectrometerPtr& in) {
    for (auto c : channels()) {
        const auto sensor = gridSensorDefinition(c, in);
        if (!sensor || sensor->featureType != Instruments::GridFeatureType::triangle) continue;
        auto w = waveform(c);
        if (!w || !w->isFitted()) continue;
        w->modify([](Waveform::Values& v) {
            if (!v.fitParameters || v.fitParameters->size() >= 3) return;
            v.fitParameters->push_back(0);
            // Parameters, uncertainties and parameter infos are matched by position, so each list
            // that exists grows by one entry.
            if (v.fitParameterUncertainties) v.fitParameterUncertainties->push_back(0);
            if (v.fitParametersInfo) {
                NumericalMethods::ParameterInfo::Arguments arguments;
                arguments.value = 0;
                // Both limits are active, which holds the new parameter between -0.1 and 0.1 in a
                // later fit.
                arguments.limited = {true, true};
                arguments.limits = {-0.1, 0.1};
                arguments.tieFactor = 1;
                v.fitParametersInfo->push_back(NumericalMethods::ParameterInfo::make(arguments));
            }
        });
    }
}

// Scales the first parameter of triangular fits by the ratio of two time differences. With a grid
// time of 10, reference 2 and offset 4 the factor is |4 / 8| = 0.5. The factor applies to the
// current value, so a repeated call scales again.
void Auxiliary::rescaleGridFeatureFits(double reference, double offset) {
    for (const auto& w : waveforms()) {
        if (!w->isFitted() || !w->fitModel().isTriangularGridFeature()) continue;
        std::optional<double> t;
        // The single grid value takes precedence; the first of several grid points is used only
        // when it is absent.
        if (auto grid = w->physicalGridValue())
            t = (*grid)[0];
        else if (auto grids = w->featurePoints(WF::physicalGridsValue); grids && !grids->empty())
            t = (*grids)[0][0];
        if (!t) continue;
        w->modify([&](Waveform::Values& v) {
            if (!v.fitParameters || v.fitParameters->empty()) return;
            (*v.fitParameters)[0] *= std::abs((*t - reference - offset) / (*t - reference));
        });
    }
}

} // namespace DovArerevid
