#pragma once
// Writes durations by the value in seconds, switching at 0.9 or 1.5 of a
// unit: below 9e-5 s in µs, below 0.09 s in ms, below 90 s in s, below 5400 s
// in min, below 129600 s in h, up to 1e99 s (included) in days ("d"), above
// that and NaN in the own unit.

#include "CustomUnits/formatters/MeasurementFormatter.hpp"
#include "CustomUnits/units/UnitDuration.hpp"

namespace CustomUnits {

class TimeMeasurementFormatter : public MeasurementFormatter {
public:
    TimeMeasurementFormatter();
    explicit TimeMeasurementFormatter(int maximumSignificantDigits);
    std::string string(const Measurement<UnitDuration>& measurement) const;
};

} // namespace CustomUnits
