#pragma once
// Writes particle radii by the value in metres: below 9e-7 m in nm, below
// 0.0009 m in µm, below 0.9 m in mm, else (also NaN) in metres.

#include "CustomUnits/formatters/MeasurementFormatter.hpp"
#include "CustomUnits/units/UnitLength.hpp"

namespace CustomUnits {

class RadiusMeasurementFormatter : public MeasurementFormatter {
public:
    RadiusMeasurementFormatter();

    std::string string(const Measurement<UnitLength>& measurement) const;
};

} // namespace CustomUnits
