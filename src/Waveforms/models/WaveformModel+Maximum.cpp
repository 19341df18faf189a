// The maximum, rise time, time of impact and baseline of a fitted model. The
// single pulses have closed forms; the pulse-plus-diffuse shape and the two-
// and three-pulse shapes are searched numerically.

#include <cmath>

#include "NumericalMethods/linear/Zbrent.hpp"
#include "Waveforms/WaveformsLog.hpp"
#include "Waveforms/models/WaveformModel.hpp"

namespace Waveforms {

namespace {

using C = WaveformModel::Case;

std::optional<std::pair<double, double>> noShieldingMaximum(const std::vector<double>& p) {
    const double a = p[1], b = p[2];
    const double tmax = p[4] + a * std::log((a + b) / a);
    const double ymax = p[0] * (b / (a + b)) * std::pow((a + b) / a, -a / b);
    return std::pair{tmax, ymax};
}

// The logarithm needs b > a > 0; with b below a it gives NaN, which logged() turns into an empty
// result. With a = 1 µs and b = 50 µs, the peak comes 3.89 µs after p[4] (ln 49) at 0.907 of p[0].
std::optional<std::pair<double, double>> shieldingMaximum(const std::vector<double>& p) {
    const double a = p[1], b = p[2];
    const double tmax = p[4] - a * std::log(-a / (a - b));
    const double ymax = std::pow(a / (b - a), a / b) * p[0] * (b - a) / b;
    return std::pair{tmax, ymax};
}

// Callers must pass a filled optional, as it is read without a test.
std::optional<std::pair<double, double>> logged(const std::optional<std::pair<double, double>>& m,
                                                const std::string& name) {
    moduleLog()->info("{} tmax: {:f}µs ymax: {:f}mV", name, m->first * 1e6, m->second * 1e3);
    // The check follows the log line, so a NaN or infinite maximum still shows up in the log
    // before it is dropped.
    if (!std::isfinite(m->first) || !std::isfinite(m->second)) return std::nullopt;
    return m;
}

// The maximum of a curve on [a, b]: a dense scan finds the highest sample, a
// golden-section search refines it between that sample's neighbours.
std::optional<std::pair<double, double>> searchMaximum(const std::function<double(double)>& f, double a, double b) {
    // An empty, reversed or non-finite interval has nothing to scan, and a zero width would make
    // the step zero.
    if (!(std::isfinite(a) && std::isfinite(b) && b > a)) return std::nullopt;
    constexpr int steps = 4000;
    const double h = (b - a) / steps;
    int best = 0;
    double bestValue = -std::numeric_limits<double>::infinity();
    for (int i = 0; i <= steps; ++i) {
        const double v = f(a + i * h);
        // A NaN sample fails this comparison and is passed over. Among equal samples the first one
        // wins.
        if (v > bestValue) {
            bestValue = v;
            best = i;
        }
    }
    // Still minus infinity when no sample was usable; an infinite peak is refused as well.
    if (!std::isfinite(bestValue)) return std::nullopt;
    // The neighbours are clamped to the interval, so a best sample at the left end gives a bracket
    // one step wide instead of two.
    double lo = a + std::max(best - 1, 0) * h, hi = a + std::min(best + 1, steps) * h;
    constexpr double phi = 1.618033988749895;
    const double tolerance = (b - a) * 1e-12;
    // Each pass keeps about 0.618 of the bracket. From two steps, 1/2000 of the interval, it takes
    // some 42 passes to reach the tolerance. The guard ends the loop when the tolerance is finer
    // than doubles can resolve at these times.
    for (int guard = 0; hi - lo > tolerance && guard < 200; ++guard) {
        const double c = hi - (hi - lo) / phi, d = lo + (hi - lo) / phi;
        // With a single peak in the bracket, f(c) < f(d) means that the peak cannot lie left of c,
        // so that part is dropped.
        if (f(c) < f(d))
            lo = c;
        else
            hi = d;
    }
    const double t = (lo + hi) / 2;
    const double v = f(t);
    // If the refinement ends below the best scanned sample, that sample is returned, so the result
    // is never worse than the scan.
    if (v < bestValue) return std::pair{a + best * h, bestValue};
    return std::pair{t, v};
}

} // namespace

// Gives the time and height of the peak. Models without a rule here, shielding with image charge
// among them, give nothing, and riseTime then gives nothing too.
std::optional<std::pair<double, double>>
WaveformModel::maximum(const std::optional<std::vector<double>>& parameters) const {
    if (!parameters || !hasParameters(*parameters)) return std::nullopt;
    const auto& p = *parameters;
    switch (case_) {
    case C::noShielding: return logged(noShieldingMaximum(p), name());
    case C::noShieldingImageCharge:
    case C::noShieldingImageChargeFlatTarget: {
        auto m = noShieldingMaximum(p);
        // The image charge p[5] is a constant added to the curve's peak, so it raises the height
        // and leaves the time alone.
        m->second += p[5];
        return logged(m, name());
    }
    case C::shielding: return logged(shieldingMaximum(p), name());
    case C::diffuse: {
        // The first five parameters are laid out as in the shielding model, so its closed form
        // supplies the peak. The curve's value at p[5] is then taken off the height, while the
        // time stays the same.
        const auto m = WaveformModel(C::shielding).maximum(std::vector<double>(p.begin(), p.begin() + 5));
        if (!m) return std::nullopt;
        const double atImpact = WaveformModel(C::shielding).value(p[5], p);
        return std::pair{m->first, m->second - atImpact};
    }
    case C::onePulseDiffuse:
        // Only a positive p[5] needs the numerical search for the combined shape. Otherwise the
        // pulse alone decides, and its five parameters go to the closed form.
        if (p[5] > 0) return onePulseDiffuseMaximum(p, 1e-9);
        return WaveformModel(C::noShielding).maximum(std::vector<double>(p.begin(), p.begin() + 5));
    case C::twoPulsesDiffuse:
    case C::threePulsesDiffuse: {
        // The peak of the whole curve, between the earliest reference time and
        // ten time constants after the latest one.
        std::vector<double> references{p[4], p[6], p[8]};
        double longest = std::max({p[1], p[2], p[5], p[7]});
        if (case_ == C::threePulsesDiffuse) {
            references.push_back(p[10]);
            longest = std::max(longest, p[9]);
        }
        const double a = *std::min_element(references.begin(), references.end());
        // With references at 0, 2 and 5 µs and a longest time constant of 50 µs, the search runs
        // from 0 to 505 µs, which makes a scan step of about 0.13 µs.
        const double b = *std::max_element(references.begin(), references.end()) + 10 * longest;
        const WaveformModel model = *this;
        auto m = searchMaximum([&](double t) { return model.value(t, p); }, a, b);
        if (!m) return std::nullopt;
        return logged(m, name());
    }
    default: return std::nullopt;
    }
}

// Finds where the curve passes the lower and then the upper level inside one bracket. If either
// crossing fails there is no rise time, so the pair is complete or absent.
std::optional<std::pair<double, double>>
WaveformModel::levelCrossingTimes(std::pair<double, double> levels, std::pair<double, double> bracket,
                                  const std::vector<double>& parameters,
                                  const std::function<double(double, const std::vector<double>&)>& curve) const {
    auto log = moduleLog();
    auto crossing = [&](double level, const char* which) -> std::optional<double> {
        std::vector<double> withLevel = parameters;
        // The level travels as the last element of the parameter list, where f reads it back. The
        // curve function therefore receives one value too many and has to ignore it.
        withLevel.push_back(level);
        auto f = [&](const NumericalMethods::RootParameters& values, double t) {
            if (!values) return 0.0;
            return curve(t, *values) - values->back();
        };
        // The root finder needs the curve below the level at one end of the bracket and above it
        // at the other.
        const auto root = NumericalMethods::zbrent(f, withLevel, bracket.first, bracket.second, 1e-9);
        if (!root) {
            log->error("{} failed to identify t({})", name(), which);
            // These values come from f, so they are distances from the level; equal signs show
            // that the bracket held no crossing.
            log->error("{} y(x1 = {:f}µs) = {:f}mV  y(x2 = {:f}µs) = {:f}mV", name(), bracket.first * 1e6,
                       f(withLevel, bracket.first) * 1e3, bracket.second * 1e6, f(withLevel, bracket.second) * 1e3);
        }
        return root;
    };
    const auto t10 = crossing(levels.first, "10%");
    if (!t10) return std::nullopt;
    const auto t90 = crossing(levels.second, "90%");
    if (!t90) return std::nullopt;
    log->info("{} t10: {:f}µs t90: {:f}µs", name(), *t10 * 1e6, *t90 * 1e6);
    return std::pair{*t10, *t90};
}

std::optional<std::pair<double, double>>
WaveformModel::riseTime(const std::optional<std::vector<double>>& parameters) const {
    // Shielding with image charge is turned away early; maximum() has no answer for it either.
    if (case_ == C::shieldingImageCharge || !parameters || !hasParameters(*parameters)) return std::nullopt;
    const auto m = maximum(parameters);
    if (!m) return std::nullopt;
    const auto& p = *parameters;
    const auto [tmax, ymax] = *m;
    const bool imageCharge = case_ == C::noShieldingImageCharge || case_ == C::noShieldingImageChargeFlatTarget;
    const double base = imageCharge ? p[5] : p[3];
    // The levels lie at 10% and 90% of the way from base to peak: a base of -0.1 V and a peak of
    // 0.9 V give 0 V and 0.8 V.
    const std::pair levels{base + 0.1 * (ymax - base), base + 0.9 * (ymax - base)};
    const bool fromImpact = case_ == C::noShielding || imageCharge;
    // Models that start at p[4] are searched from there to the peak. The others use a bracket
    // symmetric about zero, such as -4 to 4 µs for a peak at 4 µs, which is in order only for a
    // positive tmax.
    const std::pair bracket = fromImpact ? std::pair{p[4], tmax} : std::pair{-tmax, tmax};
    const WaveformModel model = *this;
    const size_t count = size_t(parameterCount());
    return levelCrossingTimes(levels, bracket, p, [model, count](double t, const std::vector<double>& values) {
        // Cuts off the level that levelCrossingTimes appended, so the model sees its own parameter
        // count.
        const std::vector<double> curveParameters(values.begin(), values.begin() + count);
        if (model.kind() == C::diffuse || model.kind() == C::onePulseDiffuse) return model.value(t, curveParameters);
        return model.evaluate(std::vector<double>{t}, curveParameters)[0];
    });
}

// The impact time is p[4], in seconds. Both shielding models give nothing, although their lists
// have a value at that position too.
std::optional<double> WaveformModel::timeOfImpact(const std::optional<std::vector<double>>& parameters) const {
    if (!parameters || !hasParameters(*parameters)) return std::nullopt;
    switch (case_) {
    case C::noShielding:
    case C::noShieldingImageCharge:
    case C::noShieldingImageChargeFlatTarget:
    case C::diffuse:
    case C::onePulseDiffuse:
    case C::twoPulsesDiffuse:
    case C::threePulsesDiffuse:
        moduleLog()->info("{} time of impact: {:f}µs", name(), (*parameters)[4] * 1e6);
        return (*parameters)[4];
    default: return std::nullopt;
    }
}

// The baseline is p[3]. Unlike timeOfImpact, this also answers for the shielding model without
// image charge.
std::optional<double> WaveformModel::baseline(const std::optional<std::vector<double>>& parameters) const {
    if (!parameters || !hasParameters(*parameters)) return std::nullopt;
    switch (case_) {
    case C::noShielding:
    case C::noShieldingImageCharge:
    case C::noShieldingImageChargeFlatTarget:
    case C::shielding:
    case C::diffuse:
    case C::onePulseDiffuse:
    case C::twoPulsesDiffuse:
    case C::threePulsesDiffuse:
        moduleLog()->info("{} baseline: {:f}mV", name(), (*parameters)[3] * 1e3);
        return (*parameters)[3];
    default: return std::nullopt;
    }
}

} // namespace Waveforms
