/*
 * Picks a current unit by magnitude and leaves the digits to the base formatter.
 */
#include "CustomUnits/formatters/ElectricCurrentMeasurementFormatter.hpp"

#include <cmath>

namespace CustomUnits {

ElectricCurrentMeasurementFormatter::ElectricCurrentMeasurementFormatter() { configure(1); }

std::string ElectricCurrentMeasurementFormatter::string(const Measurement<UnitElectricCurrent>& measurement) const {
    // The limits apply to the raw value, which must be in amperes: 0.02 becomes 20 mA, while
    // exactly 0.1 stays in amperes.
    const double a = std::abs(measurement.value);
    const auto& unit = a < 1e-10  ? UnitElectricCurrent::picoamperes()
                       : a < 1e-7 ? UnitElectricCurrent::nanoamperes()
                       : a < 1e-4 ? UnitElectricCurrent::microamperes()
                       : a < 0.1  ? UnitElectricCurrent::milliamperes()
                                  : UnitElectricCurrent::amperes();
    return MeasurementFormatter::string(measurement.converted(unit));
}

} // namespace CustomUnits
