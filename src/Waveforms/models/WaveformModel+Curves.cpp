// The pulse-model curves and their parameter tables. Building blocks:
//   P(t′; A, τr, τd) = A (1 − e^(−t′/τr)) e^(−t′/τd)   the impact-plasma pulse
//   L(t′; A, τr, τd) = A e^(−t′/τd) / (1 + e^(−t′/τr))  the logistic (shielded) pulse
//   S(t) = B + L(t − t0)                              the shielded curve
//   U(t) = B for t < t0, B + P(t − t0) after           the unshielded curve

#include <cmath>
#include <limits>

#include "Waveforms/models/WaveformModel.hpp"

namespace Waveforms {

namespace {

using C = WaveformModel::Case;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

inline double pulse(double t, double a, double rise, double decay) {
    // Returning early keeps a zero amplitude at exactly 0 even where a zero time constant would
    // turn the exponentials into NaN.
    if (a == 0) return 0;
    // expm1 yields e^x − 1 without cancellation, so the first instants of the rise, where t is
    // tiny against rise, keep their digits. The leading minus restores 1 − e^(−t/rise).
    return -a * std::expm1(-t / rise) * std::exp(-t / decay);
}
inline double logistic(double t, double a, double rise, double decay) {
    // At t = 0 this is half of a, since both exponentials are 1: a/(1 + 1). It also has a value
    // before t = 0 and, for positive time constants, fades there only while rise is shorter than
    // decay.
    return a * std::exp(-t / decay) / (1 + std::exp(-t / rise));
}
inline double shielded(double t, double a, double rise, double decay, double b, double t0) {
    return b + logistic(t - t0, a, rise, decay);
}
inline double unshielded(double t, double a, double rise, double decay, double b, double t0) {
    const double tp = t - t0;
    return tp < 0 ? b : b + pulse(tp, a, rise, decay);
}

// The curve at one time, following the piecewise rules of each model.
inline double curveAt(C model, double t, const double* p) {
    // p is indexed without a size check, so evaluate and value test hasParameters before they call
    // this.
    switch (model) {
    case C::noShielding: return unshielded(t, p[0], p[1], p[2], p[3], p[4]);
    case C::shielding: return shielded(t, p[0], p[1], p[2], p[3], p[4]);
    case C::noShieldingImageCharge: {
        const double tp = t - p[4];
        if (tp < 0) {
            // The Gaussian edge climbs to p[5] at the impact, and p[5] then stays on as a
            // constant, so the curve has no step there. With p[5] = 2 and p[6] = 1, one unit
            // earlier gives 2·e^(−1) ≈ 0.74. A zero width skips the division and leaves a plain
            // step.
            const double g = (p[5] == 0 || p[6] == 0) ? 0.0 : p[5] * std::exp(-(tp / p[6]) * (tp / p[6]));
            return p[3] + g;
        }
        return p[3] + pulse(tp, p[0], p[1], p[2]) + p[5];
    }
    case C::shieldingImageCharge: {
        const double tp = t - p[4];
        double image;
        if (tp > 0)
            image = p[5];
        else if (p[6] == 0)
            image = tp == 0 ? p[5] : 0.0; // the limit of the Gaussian edge of zero width
        else
            image = p[5] * std::exp(-(tp / p[6]) * (tp / p[6]));
        return p[3] + logistic(tp, p[0], p[1], p[2]) + image;
    }
    case C::noShieldingImageChargeFlatTarget: {
        const double tp = t - p[4];
        if (tp >= 0) return p[3] + pulse(tp, p[0], p[1], p[2]) + p[5];
        // A straight ramp over the stretch p[6] before the impact: with p[5] = 4, p[6] = 2 and tp
        // = −1, it adds 4/2 · (2 − 1) = 2. A zero or negative p[6] leaves no ramp, just a step at
        // the impact.
        if (tp >= -p[6] && p[6] != 0) return p[3] + (p[5] / p[6]) * (p[6] + tp);
        return p[3];
    }
    case C::diffuse:
        if (t <= p[5]) return 0;
        // Subtracting the value at p[5] makes the curve start from 0 there; the baseline p[3] is
        // in both terms and cancels out.
        return shielded(t, p[0], p[1], p[2], p[3], p[4]) - shielded(p[5], p[0], p[1], p[2], p[3], p[4]);
    case C::onePulseDiffuse: {
        const double u = unshielded(t, p[0], p[1], p[2], p[3], p[4]);
        if (t <= p[4]) return u;
        // The diffuse part is counted from its value at the impact time p[4], so it joins without
        // a jump. It is passed baseline 0, as u already holds p[3], and shares the decay p[2].
        return u + shielded(t, p[5], p[6], p[2], 0, p[7]) - shielded(p[4], p[5], p[6], p[2], 0, p[7]);
    }
    case C::twoPulsesDiffuse:
        // The parts share p[0], p[2] and p[3] and differ in rise time and start; the last one is
        // the shielded curve.
        return unshielded(t, p[0], p[1], p[2], p[3], p[4]) + unshielded(t, p[0], p[5], p[2], p[3], p[6]) +
               shielded(t, p[0], p[7], p[2], p[3], p[8]);
    case C::threePulsesDiffuse:
        return unshielded(t, p[0], p[1], p[2], p[3], p[4]) + unshielded(t, p[0], p[5], p[2], p[3], p[6]) +
               unshielded(t, p[0], p[7], p[2], p[3], p[8]) + shielded(t, p[0], p[9], p[2], p[3], p[10]);
    case C::none:
    case C::userModel:
    case C::triangularGridFeature: return 0;
    }
    return 0;
}

bool hasCurve(C c) { return c != C::none && c != C::userModel && c != C::triangularGridFeature; }

} // namespace

int WaveformModel::parameterCount() const {
    // For a model with a curve this is one more than the highest index curveAt reads, p[10] giving
    // 11; the names must match in number and order.
    switch (case_) {
    case C::none:
    case C::userModel: return 0;
    case C::noShielding:
    case C::shielding: return 5;
    case C::noShieldingImageCharge:
    case C::shieldingImageCharge:
    case C::noShieldingImageChargeFlatTarget: return 7;
    case C::diffuse: return 6;
    case C::onePulseDiffuse: return 8;
    case C::twoPulsesDiffuse: return 9;
    case C::threePulsesDiffuse: return 11;
    case C::triangularGridFeature: return 4;
    }
    return 0;
}

std::vector<std::string> WaveformModel::parameterNames() const {
    const std::vector<std::string> pulse{"Amplitude", "Rise Time", "Decay Time", "Baseline", "Impact Time"};
    auto with = [&](std::vector<std::string> tail) {
        auto names = pulse;
        names.insert(names.end(), tail.begin(), tail.end());
        return names;
    };
    switch (case_) {
    case C::none:
    case C::userModel: return {};
    case C::noShielding:
    case C::shielding: return pulse;
    case C::noShieldingImageCharge:
    case C::shieldingImageCharge: return with({"Dust Ampl.", "Feature Width"});
    case C::noShieldingImageChargeFlatTarget: return with({"Dust Ampl.", "Feat. Duration"});
    // Here index 4 is the start time and 5 the impact time, while in the other curve models index
    // 4 is the impact time.
    case C::diffuse: return {"Amplitude", "Rise Time", "Decay Time", "Baseline", "Start Time", "Impact Time"};
    case C::onePulseDiffuse:
        return {"Pulse Amplitude", "Pulse Rise Time", "Decay Time", "Baseline",
                "Impact Time",     "Dif. Amplitude",  "Dif. Rise Time", "Dif. Time"};
    case C::twoPulsesDiffuse: return with({"Rise Time 2", "Time 2", "Rise Time 3", "Time 3"});
    case C::threePulsesDiffuse:
        return with({"Rise Time 2", "Time 2", "Rise Time 3", "Time 3", "Rise Time 4", "Time 4"});
    case C::triangularGridFeature: return {"", "", "Speed", "Charge"};
    }
    return {};
}

std::vector<std::shared_ptr<ParameterFormatter>> WaveformModel::parameterFormatters() const {
    using F = ParameterFormatter;
    const auto fC = F::femtocoulombs, us = F::microseconds, us1 = F::microsecondsOneDecimal, mV = F::millivolts;
    std::vector<std::shared_ptr<ParameterFormatter>> pulse{fC(), us(), us(), fC(), us1()};
    switch (case_) {
    case C::none:
    case C::userModel:
    // triangularGridFeature gets no formatters though it has four parameters, so this list can be
    // shorter than the names.
    case C::triangularGridFeature: return {};
    case C::noShielding:
    case C::shielding: return pulse;
    case C::noShieldingImageCharge:
    case C::shieldingImageCharge:
    case C::noShieldingImageChargeFlatTarget: pulse.push_back(fC()); pulse.push_back(us()); return pulse;
    case C::diffuse: return {fC(), us(), us(), fC(), us1(), us1()};
    case C::onePulseDiffuse: return {fC(), us(), us(), mV(), us1(), fC(), us(), us1()};
    case C::twoPulsesDiffuse: return {mV(), us(), us(), mV(), us1(), us(), us(), us(), us()};
    case C::threePulsesDiffuse: return {mV(), us(), us(), mV(), us1(), us(), us(), us(), us(), us(), us()};
    }
    return {};
}

void WaveformModel::evaluate(const std::vector<double>& times, const std::vector<double>& parameters,
                             std::vector<double>& into) const {
    if (!hasCurve(case_)) {
        into.clear();
        return;
    }
    // Reuses the caller's buffer, so repeated calls of the same length need no new allocation. It
    // must not be the parameter vector, which is still read while results are written.
    into.resize(times.size());
    if (!hasParameters(parameters)) {
        std::fill(into.begin(), into.end(), nan);
        return;
    }
    const double* p = parameters.data();
    const C model = case_;
    for (size_t i = 0; i < times.size(); ++i) into[i] = curveAt(model, times[i], p);
}

std::vector<double> WaveformModel::evaluate(const std::vector<double>& times,
                                            const std::vector<double>& parameters) const {
    std::vector<double> values;
    evaluate(times, parameters, values);
    return values;
}

std::optional<std::vector<double>> WaveformModel::evaluate(const std::vector<double>& times,
                                                           const std::optional<std::vector<double>>& parameters) const {
    if (!parameters) return std::nullopt;
    return evaluate(times, *parameters);
}

double WaveformModel::value(double time, const std::vector<double>& p) const {
    if (!hasCurve(case_)) return 0;
    if (!hasParameters(p)) return nan;
    // Up to the impact time this gives 0, where evaluate gives the baseline p[3].
    if (case_ == C::onePulseDiffuse && time <= p[4]) return 0;
    return curveAt(case_, time, p.data());
}

std::vector<double> WaveformModel::mainPulseParameters(const std::vector<double>& p) const {
    if (!isPulsesPlusDiffuse() || !hasParameters(p)) return {};
    return {p[0], p[1], p[2], p[3], p[4]};
}
std::vector<double> WaveformModel::secondPulseParameters(const std::vector<double>& p) const {
    if ((case_ != C::twoPulsesDiffuse && case_ != C::threePulsesDiffuse) || !hasParameters(p)) return {};
    // Amplitude, decay and baseline come from the main pulse; the five values follow the argument
    // order of unshielded.
    return {p[0], p[5], p[2], p[3], p[6]};
}
std::vector<double> WaveformModel::thirdPulseParameters(const std::vector<double>& p) const {
    if (case_ != C::threePulsesDiffuse || !hasParameters(p)) return {};
    return {p[0], p[7], p[2], p[3], p[8]};
}
std::vector<double> WaveformModel::diffuseParameters(const std::vector<double>& p) const {
    if (!hasParameters(p)) return {};
    switch (case_) {
    case C::onePulseDiffuse: return {p[5], p[6], p[2], 0, p[7]};
    case C::twoPulsesDiffuse: return {p[0], p[7], p[2], p[3], p[8]};
    case C::threePulsesDiffuse: return {p[0], p[9], p[2], p[3], p[10]};
    default: return {};
    }
}

std::pair<double, double> WaveformModel::onePulseDiffuseMaximum(const std::vector<double>& p, double tolerance) {
    if (p.size() < 8) return {nan, nan};
    // The same offset curveAt subtracts from the diffuse part. From the impact time on, f is
    // therefore the model's curve without its baseline p[3], and the returned maximum is a height
    // above that baseline.
    const double sd4 = shielded(p[4], p[5], p[6], p[2], 0, p[7]);
    auto f = [&](double t) { return pulse(t - p[4], p[0], p[1], p[2]) + logistic(t - p[7], p[5], p[6], p[2]) - sd4; };
    constexpr double phi = 1.618033988749895;
    double a = std::min(p[7], p[4]);
    // Ten times the longer time constant after each start, whichever ends later. With p[4] = 0,
    // p[1] = 1, p[2] = 10, p[7] = 5 and p[6] = 20, that is max(100, 205) = 205.
    double b = std::max(p[4] + 10 * std::max(p[1], p[2]), p[7] + 10 * std::max(p[6], p[2]));
    // Golden-section search: each pass keeps about 0.618 of the interval, so 205 shrinks to about
    // 1.7 after ten. It relies on a single peak in the interval. The guard ends the loop when
    // tolerance is finer than doubles can resolve.
    for (int guard = 0; std::abs(b - a) > tolerance && guard < 10000; ++guard) {
        const double c = b - (b - a) / phi, d = a + (b - a) / phi;
        if (f(c) < f(d))
            a = c;
        else
            b = d;
    }
    const double t = (a + b) / 2;
    return {t, f(t)};
}

std::optional<std::pair<double, double>>
WaveformModel::impactTimeAndDustAmplitude(const std::optional<std::vector<double>>& parameters) const {
    // Six values suffice, as only indexes 4 and 5 are read; the width at 6 may be missing.
    if (!parameters || parameters->size() < 6) return std::nullopt;
    if (case_ != C::noShieldingImageCharge && case_ != C::shieldingImageCharge &&
        case_ != C::noShieldingImageChargeFlatTarget)
        return std::nullopt;
    return std::pair{(*parameters)[4], (*parameters)[5]};
}

} // namespace Waveforms
