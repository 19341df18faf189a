/*
 * The unit is picked from the magnitude of the first element alone; the base class then converts
 * both elements to it.
 */
#include "CustomUnits/ranges/RadiusRangeMeasurementFormatter.hpp"

#include <cmath>

namespace CustomUnits {

std::optional<std::string> RadiusRangeMeasurementFormatter::string(const std::vector<Measurement<UnitLength>>& measurements) const {
    if (measurements.empty()) return std::nullopt;
    // A negative value takes the band of its size: -0.002 m counts as 0.002 and gets millimetres.
    const double a = std::abs(measurements[0].converted(UnitLength::meters()).value);
    if (a < 9e-7) return MeasurementRangeFormatter::string(measurements, UnitLength::nanometers(), true);
    const auto& unit = a < 0.0009 ? UnitLength::micrometers()
                       : a < 0.9  ? UnitLength::millimeters()
                                  : UnitLength::meters();
    return MeasurementRangeFormatter::string(measurements, unit, false);
}

} // namespace CustomUnits
