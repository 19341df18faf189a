/*
 * Only the first element decides the unit; the base class converts and writes both.
 */
#include "CustomUnits/ranges/SpeedRangeMeasurementFormatter.hpp"

#include <cmath>

namespace CustomUnits {

std::optional<std::string> SpeedRangeMeasurementFormatter::string(const std::vector<Measurement<UnitSpeed>>& measurements) const {
    if (measurements.empty()) return std::nullopt;
    // The sign is dropped for the choice, so -250 m/s goes to km/s.
    const double a = std::abs(measurements[0].converted(UnitSpeed::metersPerSecond()).value);
    const auto& unit = a < 100 ? UnitSpeed::metersPerSecond() : UnitSpeed::kilometersPerSecond();
    return MeasurementRangeFormatter::string(measurements, unit, false);
}

} // namespace CustomUnits
