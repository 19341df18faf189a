/*
 * Decides from a spectrum's contents whether one calibration flag holds and writes the answer into
 * the caller's state. The helper condition answers true, false or nothing, and evaluate sets the
 * bit, clears it or leaves it accordingly. The conditions read the spectrum and not the state, so
 * flags can be evaluated in any order, but a flag goes stale when the spectrum changes until it is
 * evaluated again.
 */
#include "events/records/CalibrationState+Evaluation.hpp"

#include <algorithm>
#include <optional>

#include "CustomUnits/units/UnitElectricPotentialDifference.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "events/SpectrumFields.hpp"

namespace Events {

namespace {

using State = CalibrationState;

// Null entries are skipped, and a spectrum without lines gives false.
bool anyLine(const SpectrumFields& spectrum, bool (*condition)(const DovArerevid::Line&)) {
    const auto& lines = spectrum.lines();
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line && condition(*line); });
}

// The first value alone decides: {0, 5} gives false.
bool firstAbove0(const std::vector<double>& values) { return !values.empty() && values.front() > 0; }

// The condition of an evaluated option, or nothing for any other value.
std::optional<bool> condition(State option, SpectrumFields& spectrum) {
    // May be null; the projectile cases test it first, so without a projectile their flags are
    // cleared, not left as they were.
    const auto& projectile = spectrum.projectile();
    // Matches the whole raw value, not single bits: noiseMeasured with linesFound is 4 + 16 = 20,
    // which fits no case and reaches the default.
    switch (option.rawValue()) {
    case State::stretchCalibrated.rawValue():
        // A positive stretch is not enough by itself; once the last line is gone, the next
        // evaluation clears the flag.
        return spectrum.stretchParameter() > 0 && !spectrum.lines().empty();
    case State::noiseMeasured.rawValue(): {
        const auto noise = spectrum.rmsNoiseMeasurement();
        return noise && noise->converted(CustomUnits::UnitElectricPotentialDifference::volts()).value > 0;
    }
    case State::userBackground.rawValue(): {
        const auto background = spectrum.background().read();
        return background && background->model() == NumericalMethods::Background::BackgroundModel::userAssigned;
    }
    case State::linesFound.rawValue():
        return !spectrum.lines().empty();
    case State::lineShapesFitted.rawValue():
        return anyLine(spectrum, [](const DovArerevid::Line& line) {
            const auto shape = line.lineShape();
            return shape && shape->isFitted();
        });
    case State::saturatedLines.rawValue():
        return anyLine(spectrum, [](const DovArerevid::Line& line) { return line.saturated(); });
    case State::referenceLineSet.rawValue():
        return referenceLine(spectrum) != nullptr;
    case State::highDynamicRange.rawValue():
        return spectrum.isHdrWaveform().read();
    case State::stretchFitted.rawValue():
        return firstAbove0(spectrum.stretchParameterFit());
    case State::shiftFitted.rawValue():
        return firstAbove0(spectrum.shiftParameterFit());
    case State::projectileSpeed.rawValue():
        return projectile && projectile->speed().value > 0;
    case State::projectileMass.rawValue():
        return projectile && projectile->mass().value > 0;
    case State::projectileRadius.rawValue():
        return projectile && projectile->radius().value > 0;
    case State::projectileCharge.rawValue():
        // Charge can have either sign, so it is compared with zero for inequality, where speed,
        // mass and radius must be positive.
        return projectile && projectile->charge().value != 0;
    case State::projectileOrigin.rawValue():
        return projectile && projectile->origin() != DovArerevid::DustOrigin::unknown;
    default:
        return std::nullopt;
    }
}

} // namespace

void evaluate(CalibrationState& state, CalibrationState option, SpectrumFields& spectrum) {
    const auto holds = condition(option, spectrum);
    // Nothing is not the same as false: returning here keeps a bit such as targetWaveformFitted
    // that was set elsewhere.
    if (!holds) return;
    if (*holds)
        state.insert(option);
    else
        state.remove(option);
}

} // namespace Events
