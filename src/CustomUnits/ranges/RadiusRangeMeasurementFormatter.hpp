#pragma once
// Writes a particle radius with its uncertainty by the value in metres: below
// 9e-7 m in nm (whole numbers), below 0.0009 m in µm, below 0.9 m in mm, else
// (and NaN) in metres.

#include "CustomUnits/ranges/MeasurementRangeFormatter.hpp"
#include "CustomUnits/units/UnitLength.hpp"

namespace CustomUnits {

class RadiusRangeMeasurementFormatter : public MeasurementRangeFormatter {
public:
    using MeasurementRangeFormatter::MeasurementRangeFormatter;

    std::optional<std::string> string(const std::vector<Measurement<UnitLength>>& measurements) const;
};

} // namespace CustomUnits
