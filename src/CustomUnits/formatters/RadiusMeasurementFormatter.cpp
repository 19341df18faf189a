/*
 * Chooses a length unit by magnitude in metres, then converts and writes through the base class.
 */
#include "CustomUnits/formatters/RadiusMeasurementFormatter.hpp"

#include <cmath>

namespace CustomUnits {

RadiusMeasurementFormatter::RadiusMeasurementFormatter() { configure(2); }

std::string RadiusMeasurementFormatter::string(const Measurement<UnitLength>& measurement) const {
    const double a = std::abs(measurement.converted(UnitLength::meters()).value);
    // Each switch comes at 0.9 of the next unit: 5e-7 m becomes 500 nm, but 9.5e-7 m becomes 0.95
    // µm.
    const auto& unit = a < 9e-7     ? UnitLength::nanometers()
                       : a < 0.0009 ? UnitLength::micrometers()
                       : a < 0.9    ? UnitLength::millimeters()
                                    : UnitLength::meters();
    return MeasurementFormatter::string(measurement.converted(unit));
}

} // namespace CustomUnits
