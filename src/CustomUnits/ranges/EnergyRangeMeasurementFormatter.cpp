/*
 * Looks up the first measurement's magnitude in a table that gives both the unit and whether
 * decimals are dropped.
 */
#include "CustomUnits/ranges/EnergyRangeMeasurementFormatter.hpp"

#include <cmath>

namespace CustomUnits {

std::optional<std::string> EnergyRangeMeasurementFormatter::string(const std::vector<Measurement<UnitEnergy>>& measurements) const {
    if (measurements.empty()) return std::nullopt;
    using U = UnitEnergy;
    const double a = std::abs(measurements[0].converted(U::joules()).value / U::joulesPerElectronVolt());
    struct Band { double bound; const U::Ptr& unit; bool whole; };
    // Bounds must ascend, as the first match wins. From keV to TeV each unit has two rows, with
    // decimals below 10 and whole numbers above: 5000 eV is written as 5 keV with decimals, 50000
    // eV as a whole 50 keV.
    const Band bands[] = {
        {900, U::electronVolts(), true},       {1e4, U::kiloelectronVolts(), false},
        {9e5, U::kiloelectronVolts(), true},   {1e7, U::megaelectronVolts(), false},
        {9e8, U::megaelectronVolts(), true},   {1e10, U::gigaelectronVolts(), false},
        {9e11, U::gigaelectronVolts(), true},  {1e13, U::teraelectronVolts(), false},
        {9e14, U::teraelectronVolts(), true},
    };
    for (const auto& band : bands)
        if (a < band.bound) return MeasurementRangeFormatter::string(measurements, band.unit, band.whole);
    return MeasurementRangeFormatter::string(measurements, U::joules(), false);
}

} // namespace CustomUnits
