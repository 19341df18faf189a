#pragma once
// Writes a particle mass with its uncertainty by the value in kilograms: below
// 1e-19 kg in power-of-ten form, "(5.0±1.2)∙10⁻²⁰kg" (both scaled by the
// value's decade, one decimal each; "NaN" for a zero value), then fg, pg, ng,
// µg, mg and g, each with whole numbers from 10 of the unit (nanograms from
// 0.9 ng) up to 0.9 of the next unit, else (and NaN) kg.

#include "CustomUnits/ranges/MeasurementRangeFormatter.hpp"
#include "CustomUnits/units/UnitMass.hpp"

namespace CustomUnits {

class MassRangeMeasurementFormatter : public MeasurementRangeFormatter {
public:
    using MeasurementRangeFormatter::MeasurementRangeFormatter;

    std::optional<std::string> string(const std::vector<Measurement<UnitMass>>& measurements) const;
};

} // namespace CustomUnits
