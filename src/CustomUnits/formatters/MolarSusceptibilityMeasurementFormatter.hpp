#pragma once
// Writes molar magnetic susceptibilities: an own value below 0.1 as
// "%.1f⋅10⁻⁶ " of the value × 1e6 (dot operator U+22C5, then a space)
// followed by the own unit's symbol ("4.2⋅10⁻⁶ cm³/mol"); anything else (also
// NaN) in cm³/mol. One significant digit.

#include "CustomUnits/formatters/CustomMeasurementFormatter.hpp"
#include "CustomUnits/units/UnitMolarMagneticSusceptibility.hpp"

namespace CustomUnits {

class MolarSusceptibilityMeasurementFormatter : public CustomMeasurementFormatter {
public:
    MolarSusceptibilityMeasurementFormatter() : CustomMeasurementFormatter(1) {}

    std::string string(const Measurement<UnitMolarMagneticSusceptibility>& measurement) const;
};

} // namespace CustomUnits
