#pragma once
// Writes rates by the own value (per second): below 1/3600 per day, below
// 1/60 per hour, below 0.5 per minute, below 1000 (and NaN) in the own unit,
// from 1000 on through PowerFormatter followed by the unit's symbol.

#include "CustomUnits/formatters/MeasurementFormatter.hpp"
#include "CustomUnits/units/UnitRate.hpp"

namespace CustomUnits {

class RateMeasurementFormatter : public MeasurementFormatter {
public:
    RateMeasurementFormatter();

    std::string string(const Measurement<UnitRate>& measurement) const;
};

} // namespace CustomUnits
