/*
 * Chooses a time unit by magnitude in seconds, then converts and writes through the base class.
 */
#include "CustomUnits/formatters/TimeMeasurementFormatter.hpp"

#include <cmath>

namespace CustomUnits {

TimeMeasurementFormatter::TimeMeasurementFormatter() { configure(2); }

// The number here means significant digits, unlike the fraction digits that
// SpeedMeasurementFormatter takes.
TimeMeasurementFormatter::TimeMeasurementFormatter(int maximumSignificantDigits) {
    configure(maximumSignificantDigits);
}

std::string TimeMeasurementFormatter::string(const Measurement<UnitDuration>& measurement) const {
    const double a = std::abs(measurement.converted(UnitDuration::seconds()).value);
    // The negated test catches NaN as well as huge values, since NaN fails every comparison.
    if (!(a <= 1e99)) return MeasurementFormatter::string(measurement);
    // 80 s stays in seconds, 4500 s becomes 75 min and 7200 s becomes 2 h.
    const auto& unit = a < 9e-5     ? UnitDuration::microseconds()
                       : a < 0.09   ? UnitDuration::milliseconds()
                       : a < 90     ? UnitDuration::seconds()
                       : a < 5400   ? UnitDuration::minutes()
                       : a < 129600 ? UnitDuration::hours()
                                    : UnitDuration::days();
    return MeasurementFormatter::string(measurement.converted(unit));
}

} // namespace CustomUnits
