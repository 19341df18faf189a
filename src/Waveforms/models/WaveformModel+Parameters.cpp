// Start values, limits and roles of the pulse-model parameters, and the
// transforms that move a parameter list between the fit's units and SI.

#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Waveforms/models/WaveformModel.hpp"

namespace Waveforms {

using NumericalMethods::ParameterInfo;

namespace {

using C = WaveformModel::Case;

// One flag limits both sides or neither. Limits of 0 and 0 with the flag set are a placeholder
// that updateParameters replaces once an amplitude is known.
std::shared_ptr<ParameterInfo> parameter(double value, bool fixed, bool limited, double lower, double upper) {
    ParameterInfo::Arguments a;
    a.value = value;
    a.fixed = fixed;
    a.limited = {limited, limited};
    a.limits = {lower, upper};
    return ParameterInfo::make(a);
}

bool has(const WaveformModel::Parameters& list, int position) { return int(list.size()) > position; }

} // namespace

// Every pulse model shares positions 0 to 4: amplitude, two time constants, offset and reference
// time. Extra parameters follow, giving 6 in all for diffuse, 7 with image charge, 8 for one pulse
// plus diffuse, and 9 or 11 for two or three pulses. The position functions below rely on this
// order, so a change here must be made there too.
WaveformModel::Parameters WaveformModel::makeParameters(bool fixOffset) const {
    if (case_ == C::none || case_ == C::userModel || case_ == C::triangularGridFeature) return {};
    const bool onePulse = case_ == C::onePulseDiffuse;
    Parameters list;
    list.push_back(parameter(0, false, true, 0, 0));
    list.push_back(parameter(0, false, true, 1e-7, onePulse ? 1e-5 : 5e-5));
    list.push_back(parameter(6e-5, false, true, 1e-5, 1e-4));
    list.push_back(parameter(0, fixOffset, false, 0, 0));
    // In the pulse-plus-diffuse model the reference time is fixed at 0; elsewhere it may move 20
    // µs either way.
    list.push_back(onePulse ? parameter(0, true, false, 0, 2e-5) : parameter(0, false, true, -2e-5, 2e-5));
    switch (case_) {
    case C::noShieldingImageCharge:
    case C::noShieldingImageChargeFlatTarget:
        list.push_back(parameter(0, false, true, -0.1, 1e4));
        list.push_back(parameter(7e-6, false, true, 0, 1.5e-5));
        break;
    case C::shieldingImageCharge:
        list.push_back(parameter(0, false, true, -0.1, 1e4));
        list.push_back(parameter(1.5e-5, false, true, 0, 1e-5));
        break;
    case C::diffuse: list.push_back(parameter(0, false, true, -2e-5, 2e-5)); break;
    case C::onePulseDiffuse:
        list.push_back(parameter(0, false, true, 0, 0));
        list.push_back(parameter(0, false, true, 1e-7, 5e-5));
        list.push_back(parameter(0, false, true, -2e-5, 2e-5));
        break;
    case C::twoPulsesDiffuse:
    case C::threePulsesDiffuse: {
        const int pulses = case_ == C::twoPulsesDiffuse ? 2 : 3;
        // Each pass appends a time constant and then its time point, filling positions 5 and 6,
        // then 7 and 8, then 9 and 10.
        for (int k = 0; k < pulses; ++k) {
            list.push_back(parameter(0, false, true, 1e-7, 5e-5));
            list.push_back(parameter(0, false, true, -2e-5, 2e-5));
        }
        break;
    }
    default: break;
    }
    return list;
}

void WaveformModel::setStartValue(double value, ParameterInfo& p) {
    p.setValue(value);
    {
        const auto limited = p.limited();
        const auto limits = p.limits();
        if (limited[0] && limited[1] && !(limits[0] < limits[1])) p.setLimits({0.5 * p.value(), 2 * p.value()});
    }
    {
        // The limits are read again in each block, since the block before may have replaced them.
        const auto limits = p.limits();
        if (p.limited()[0] && !(limits[0] < p.value())) p.setLimits({0.5 * p.value(), limits[1]});
    }
    {
        const auto limits = p.limits();
        if (p.limited()[1] && !(p.value() < limits[1])) p.setLimits({limits[0], 2 * p.value()});
    }
}

// Fills in the start values from an earlier result if there is one, otherwise from the waveform's
// maximum and baseline. The parameters are changed in place, and the limits follow the signal's
// size.
void WaveformModel::updateParameters(Parameters& list, const std::optional<std::vector<double>>& startValues,
                                     float maximum, double baseline) const {
    if (case_ == C::none || case_ == C::userModel || case_ == C::triangularGridFeature) return;
    if (int(list.size()) < parameterCount()) return; // a list of another model: nothing to fill
    // Height of the signal above its baseline. A maximum of 0.5 and a baseline of 0.1 give 0.4.
    const double h = double(maximum) - baseline;
    const bool groupA = case_ == C::noShielding || case_ == C::shielding || case_ == C::diffuse;
    const bool groupB = case_ == C::noShieldingImageCharge || case_ == C::shieldingImageCharge ||
                        case_ == C::noShieldingImageChargeFlatTarget;
    // Acts only on the 0 and 0 placeholder, so limits already set are kept. A positive start
    // passed through setStartValue has replaced the placeholder by then, which leaves this for the
    // image-charge models and for a fixed or zero amplitude.
    auto openP0 = [&](double lowerFactor, double upperFactor, double s) {
        const auto limits = list[0]->limits();
        if (list[0]->limited()[1] && limits[0] == 0 && limits[1] == 0)
            list[0]->setLimits({lowerFactor * s, upperFactor * s});
    };
    if (startValues) {
        // A shorter list of start values is allowed; the parameters beyond its end keep what they
        // had.
        const size_t n = std::min(startValues->size(), list.size());
        for (size_t i = 0; i < n; ++i) {
            if (list[i]->fixed()) continue;
            // The image-charge models take the value as it is and leave the limits alone, so
            // openP0 can still find the placeholder.
            if (groupB)
                list[i]->setValue((*startValues)[i]);
            else
                setStartValue((*startValues)[i], *list[i]);
        }
        if (groupA || groupB) {
            openP0(0, 5, list[0]->value());
            if (groupB) {
                const auto limits = list[5]->limits();
                // Opens the range on the negative side: an image charge of -0.05 gets limits of
                // -0.15 and 0.
                if (limits[0] == 0 && limits[1] == 0) list[5]->setLimits({3 * list[5]->value(), 0});
            }
        } else {
            const double s = list[0]->value() + list[5]->value();
            openP0(0.05, 2.5, s);
            const auto limits = list[5]->limits();
            if (list[5]->limited()[1] && limits[0] == 0 && limits[1] == 0) list[5]->setLimits({0.05 * s, 2.5 * s});
        }
        // With start values given, maximum and baseline play no part.
        return;
    }
    // A single amplitude carries the whole height: 0.4 starts at 0.4 with limits 0 and 2. The
    // models in the other branch start at half of it, 0.2, with limits 0.02 and 1, leaving the
    // rest to the other component.
    if (groupA || groupB) {
        list[0]->setValue(h);
        list[0]->setLimits({0, 5 * h});
    } else {
        list[0]->setValue(0.5 * h);
        list[0]->setLimits({0.05 * h, 2.5 * h});
    }
    list[1]->setValue(1e-6);
    list[2]->setValue(5e-5);
    list[3]->setValue(0);
    list[4]->setValue(0);
    switch (case_) {
    case C::diffuse: list[5]->setValue(0); break;
    case C::noShieldingImageCharge:
    case C::shieldingImageCharge:
    case C::noShieldingImageChargeFlatTarget:
        list[5]->setValue(0);
        list[6]->setValue(1e-6);
        break;
    // The third pulse's pair is set first, then the case runs on into the two-pulse case for the
    // pair both models have.
    case C::threePulsesDiffuse:
        list[9]->setValue(1e-6);
        list[10]->setValue(0);
        [[fallthrough]];
    case C::twoPulsesDiffuse:
        list[7]->setValue(1e-6);
        list[8]->setValue(0);
        break;
    case C::onePulseDiffuse:
        list[5]->setValue(0.5 * h);
        list[5]->setLimits({0.05 * h, 2.5 * h});
        list[6]->setValue(1e-6);
        list[7]->setValue(0);
        break;
    default: break;
    }
}

// Positions that scale with voltage. Position 5 is an amplitude for image charge and for pulse
// plus diffuse, but a time in the other models that have it. Together with timePositions, each
// position of a model's list appears exactly once.
std::vector<int> WaveformModel::amplitudePositions() const {
    switch (case_) {
    case C::noShielding:
    case C::shielding:
    case C::diffuse:
    case C::twoPulsesDiffuse:
    case C::threePulsesDiffuse: return {0, 3};
    case C::noShieldingImageCharge:
    case C::shieldingImageCharge:
    case C::noShieldingImageChargeFlatTarget:
    case C::onePulseDiffuse: return {0, 3, 5};
    default: return {};
    }
}

std::vector<int> WaveformModel::timePositions() const {
    switch (case_) {
    case C::noShielding:
    case C::shielding: return {1, 2, 4};
    case C::noShieldingImageCharge:
    case C::shieldingImageCharge:
    case C::noShieldingImageChargeFlatTarget: return {1, 2, 4, 6};
    case C::diffuse: return {1, 2, 4, 5};
    case C::onePulseDiffuse: return {1, 2, 4, 6, 7};
    case C::twoPulsesDiffuse: return {1, 2, 4, 5, 6, 7, 8};
    case C::threePulsesDiffuse: return {1, 2, 4, 5, 6, 7, 8, 9, 10};
    default: return {};
    }
}

// The time positions that mark a moment. Durations such as 1 and 2 are left out, because moving
// the time origin does not change them.
std::vector<int> WaveformModel::timePointPositions() const {
    switch (case_) {
    case C::noShielding:
    case C::shielding:
    case C::noShieldingImageCharge:
    case C::shieldingImageCharge:
    case C::noShieldingImageChargeFlatTarget: return {4};
    case C::diffuse: return {4, 5};
    case C::onePulseDiffuse: return {4, 7};
    case C::twoPulsesDiffuse: return {4, 6, 8};
    case C::threePulsesDiffuse: return {4, 6, 8, 10};
    default: return {};
    }
}

namespace {
// Values and limits are scaled together, so a start inside its limits stays inside: 5e-5 s times
// 1e6 gives 50, and a limit of 1e-4 gives 100. The factor must be positive, or the lower limit
// would end above the upper one.
void scaleParameters(WaveformModel::Parameters& list, const std::vector<int>& positions, double factor) {
    for (int i : positions) {
        if (!has(list, i)) continue;
        list[size_t(i)]->setValue(list[size_t(i)]->value() * factor);
        const auto limits = list[size_t(i)]->limits();
        list[size_t(i)]->setLimits({limits[0] * factor, limits[1] * factor});
    }
}
// An uncertainty has the unit of its value and takes the same factor. The two sizes are tested
// separately, so either list may be short or empty.
void scaleValues(std::vector<double>& values, std::vector<double>& uncertainties, const std::vector<int>& positions,
                 double factor) {
    for (int i : positions) {
        if (size_t(i) < values.size()) values[size_t(i)] *= factor;
        if (size_t(i) < uncertainties.size()) uncertainties[size_t(i)] *= factor;
    }
}
// Unlike scaleParameters, this converts a limit only where that side is in force, since f need not
// make sense for an unused number. f should be increasing to keep lower below upper.
void transform(WaveformModel::Parameters& list, const std::vector<int>& positions,
               const std::function<double(double)>& f) {
    for (int i : positions) {
        if (!has(list, i)) continue;
        auto& p = *list[size_t(i)];
        p.setValue(f(p.value()));
        auto limits = p.limits();
        const auto limited = p.limited();
        if (limited[0]) limits[0] = f(limits[0]);
        if (limited[1]) limits[1] = f(limits[1]);
        p.setLimits(limits);
    }
}
} // namespace

void WaveformModel::scaleAmplitudeParameters(Parameters& list, double factor) const {
    scaleParameters(list, amplitudePositions(), factor);
}
void WaveformModel::scaleTimeParameters(Parameters& list, double factor) const {
    scaleParameters(list, timePositions(), factor);
}
void WaveformModel::scaleAmplitudes(std::vector<double>& v, std::vector<double>& u, double factor) const {
    scaleValues(v, u, amplitudePositions(), factor);
}
void WaveformModel::scaleTimes(std::vector<double>& v, std::vector<double>& u, double factor) const {
    scaleValues(v, u, timePositions(), factor);
}
// Moves the time points by an offset in the list and in the plain values. Limits stay where they
// are, unlike in the scaling functions.
void WaveformModel::shiftTimePoints(Parameters& list, std::vector<double>& values, double shift) const {
    for (int i : timePointPositions()) {
        if (has(list, i)) list[size_t(i)]->setValue(list[size_t(i)]->value() + shift);
        if (size_t(i) < values.size()) values[size_t(i)] += shift;
    }
}
void WaveformModel::transformAmplitudeParameters(Parameters& list, const std::function<double(double)>& f) const {
    transform(list, amplitudePositions(), f);
}
void WaveformModel::transformTimeParameters(Parameters& list, const std::function<double(double)>& f) const {
    transform(list, timePositions(), f);
}
// Sets the offset at position 3 to zero. Models without amplitude positions are left alone, as is
// shielding with image charge, for which baseline() reports nothing either.
void WaveformModel::resetOffset(std::optional<std::vector<double>>& values) const {
    if (!values || case_ == C::shieldingImageCharge || amplitudePositions().empty()) return;
    if (values->size() > 3) (*values)[3] = 0;
}

} // namespace Waveforms
