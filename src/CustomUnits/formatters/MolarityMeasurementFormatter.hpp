#pragma once
// Writes molar concentrations: below 0.1 M (tested in molar) as "%.0f m" of
// the own value × 1000 followed by the own unit's symbol ("25 mM" for
// 0.025 M); anything else (also NaN) in molar. One significant digit.

#include "CustomUnits/formatters/CustomMeasurementFormatter.hpp"
#include "CustomUnits/units/UnitMolarConcentration.hpp"

namespace CustomUnits {

class MolarityMeasurementFormatter : public CustomMeasurementFormatter {
public:
    MolarityMeasurementFormatter() : CustomMeasurementFormatter(1) {}

    std::string string(const Measurement<UnitMolarConcentration>& measurement) const;
};

} // namespace CustomUnits
