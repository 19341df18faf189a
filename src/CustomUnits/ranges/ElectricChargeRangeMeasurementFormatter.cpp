/*
 * Chooses one unit from the first measurement and has the base class write value and uncertainty
 * in it.
 */
#include "CustomUnits/ranges/ElectricChargeRangeMeasurementFormatter.hpp"

#include <cmath>

namespace CustomUnits {

std::optional<std::string> ElectricChargeRangeMeasurementFormatter::string(const std::vector<Measurement<UnitElectricCharge>>& measurements) const {
    if (measurements.empty()) return std::nullopt;
    // Read without conversion, so the limits expect coulombs: 5e-14 becomes 50 fC, 2e-13 becomes
    // 0.2 pC.
    const double a = std::abs(measurements[0].value);
    const auto& unit = a < 1e-13   ? UnitElectricCharge::femtocoulombs()
                       : a < 1e-11 ? UnitElectricCharge::picocoulombs()
                       : a < 1e-8  ? UnitElectricCharge::nanocoulombs()
                                   : UnitElectricCharge::microcoulombs();
    return MeasurementRangeFormatter::string(measurements, unit, false);
}

} // namespace CustomUnits
