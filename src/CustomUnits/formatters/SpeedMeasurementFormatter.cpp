/*
 * Writes speeds in one of two units, with either significant digits or fixed decimals.
 */
#include "CustomUnits/formatters/SpeedMeasurementFormatter.hpp"

#include <cmath>

namespace CustomUnits {

SpeedMeasurementFormatter::SpeedMeasurementFormatter() { configure(2); }

SpeedMeasurementFormatter::SpeedMeasurementFormatter(int fractionDigits) {
    // Must come first, because configure replaces the number formatter and would undo the settings
    // below.
    configure(2);
    auto& numbers = numberFormatter();
    numbers.setUsesSignificantDigits(false);
    numbers.setMinimumIntegerDigits(1);
    // Equal maximum and minimum fix the number of decimals.
    numbers.setMaximumFractionDigits(fractionDigits);
    numbers.setMinimumFractionDigits(fractionDigits);
}

std::string SpeedMeasurementFormatter::string(const Measurement<UnitSpeed>& measurement) const {
    const double a = std::abs(measurement.converted(UnitSpeed::metersPerSecond()).value);
    // The switch comes at 0.1 km/s, so 250 m/s becomes 0.25 km/s.
    const auto& unit = a < 100 ? UnitSpeed::metersPerSecond() : UnitSpeed::kilometersPerSecond();
    return MeasurementFormatter::string(measurement.converted(unit));
}

} // namespace CustomUnits
