/*
 * Chooses a dose unit by magnitude in rads, then converts and writes through the base class.
 */
#include "CustomUnits/formatters/RadiationDoseMeasurementFormatter.hpp"

#include <cmath>

namespace CustomUnits {

RadiationDoseMeasurementFormatter::RadiationDoseMeasurementFormatter() { configure(2); }

std::string RadiationDoseMeasurementFormatter::string(const Measurement<UnitRadiationDose>& measurement) const {
    const double a = std::abs(measurement.converted(UnitRadiationDose::rads()).value);
    // Each switch waits until 1.1 of the next unit: 1050 rad stays in rad, while 1200 rad becomes
    // 1.2 krad.
    const auto& unit = a < 1100    ? UnitRadiationDose::rads()
                       : a < 1.1e6 ? UnitRadiationDose::kilorads()
                                   : UnitRadiationDose::megarads();
    return MeasurementFormatter::string(measurement.converted(unit));
}

} // namespace CustomUnits
