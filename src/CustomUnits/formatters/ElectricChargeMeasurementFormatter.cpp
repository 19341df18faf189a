/*
 * Picks a charge unit by magnitude and leaves the digits to the base formatter.
 */
#include "CustomUnits/formatters/ElectricChargeMeasurementFormatter.hpp"

#include <cmath>

namespace CustomUnits {

ElectricChargeMeasurementFormatter::ElectricChargeMeasurementFormatter() { configure(1); }

ElectricChargeMeasurementFormatter::ElectricChargeMeasurementFormatter(int maximumSignificantDigits) {
    configure(maximumSignificantDigits);
}

std::string ElectricChargeMeasurementFormatter::string(const Measurement<UnitElectricCharge>& measurement) const {
    // The raw value is compared, so it must be in coulombs. The sign plays no part: -5e-12 C is
    // below 1e-11 and becomes -5 pC.
    const double a = std::abs(measurement.value);
    const auto& unit = a < 1e-13   ? UnitElectricCharge::femtocoulombs()
                       : a < 1e-11 ? UnitElectricCharge::picocoulombs()
                       : a < 1e-8  ? UnitElectricCharge::nanocoulombs()
                                   : UnitElectricCharge::microcoulombs();
    return MeasurementFormatter::string(measurement.converted(unit));
}

} // namespace CustomUnits
