#pragma once
// Writes speeds by the value in metres per second: below 100 m/s in m/s,
// else (also NaN) in km/s. Made with a number of fraction digits, it writes
// fixed decimals instead of significant digits.

#include "CustomUnits/formatters/MeasurementFormatter.hpp"
#include "CustomUnits/units/UnitSpeed.hpp"

namespace CustomUnits {

class SpeedMeasurementFormatter : public MeasurementFormatter {
public:
    SpeedMeasurementFormatter();
    explicit SpeedMeasurementFormatter(int fractionDigits);
    std::string string(const Measurement<UnitSpeed>& measurement) const;
};

} // namespace CustomUnits
