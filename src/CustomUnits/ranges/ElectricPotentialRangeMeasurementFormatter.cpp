/*
 * Chooses millivolts or volts from the first measurement for the whole text.
 */
#include "CustomUnits/ranges/ElectricPotentialRangeMeasurementFormatter.hpp"

#include <cmath>

namespace CustomUnits {

std::optional<std::string> ElectricPotentialRangeMeasurementFormatter::string(const std::vector<Measurement<UnitElectricPotentialDifference>>& measurements) const {
    if (measurements.empty()) return std::nullopt;
    // Converted before the test, so the carried unit does not affect the choice: 0.05 V and 50 mV
    // both give millivolts.
    const double a = std::abs(measurements[0].converted(UnitElectricPotentialDifference::volts()).value);
    const auto& unit = a < 0.1 ? UnitElectricPotentialDifference::millivolts() : UnitElectricPotentialDifference::volts();
    return MeasurementRangeFormatter::string(measurements, unit, false);
}

} // namespace CustomUnits
