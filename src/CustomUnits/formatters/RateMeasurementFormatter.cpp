/*
 * Moves slow rates to longer time units and fast ones to power form.
 */
#include "CustomUnits/formatters/RateMeasurementFormatter.hpp"

#include <cmath>

#include "Support/formatting/PowerFormatter.hpp"

namespace CustomUnits {

RateMeasurementFormatter::RateMeasurementFormatter() { configure(2); }

std::string RateMeasurementFormatter::string(const Measurement<UnitRate>& measurement) const {
    // Read without conversion, so the limits below hold for a measurement carried per second.
    const double a = std::abs(measurement.value);
    // Tested from slowest up: 0.0001 per second becomes 8.64 per day, 0.01 becomes 36 per hour and
    // 0.25 becomes 15 per minute.
    if (a < 0.0002777777777777778) return MeasurementFormatter::string(measurement.converted(UnitRate::perDay()));
    if (a < 0.016666666666666666) return MeasurementFormatter::string(measurement.converted(UnitRate::perHour()));
    if (a < 0.5) return MeasurementFormatter::string(measurement.converted(UnitRate::perMinute()));
    if (a >= 1000) return Support::PowerFormatter().string(measurement.value) + measurement.unit->symbol();
    return MeasurementFormatter::string(measurement);
}

} // namespace CustomUnits
