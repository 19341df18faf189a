#pragma once
// Writes a speed with its uncertainty in m/s below 100 m/s, else (and NaN) in km/s.

#include "CustomUnits/ranges/MeasurementRangeFormatter.hpp"
#include "CustomUnits/units/UnitSpeed.hpp"

namespace CustomUnits {

class SpeedRangeMeasurementFormatter : public MeasurementRangeFormatter {
public:
    using MeasurementRangeFormatter::MeasurementRangeFormatter;

    std::optional<std::string> string(const std::vector<Measurement<UnitSpeed>>& measurements) const;
};

} // namespace CustomUnits
