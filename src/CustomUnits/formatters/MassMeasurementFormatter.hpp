#pragma once
// Writes particle masses by magnitude in kilograms: below 9e-19 kg in
// power-of-ten form ("5.00∙10⁻²⁰kg", the mantissa with as many decimals as the
// formatter's maximum of significant digits; "NaN" for 0), then fg, pg, ng, µg,
// mg, g and kg, each from 0.9 of its unit; from 1000 kg on the value in its
// own unit through PowerFormatter followed by the unit's symbol.

#include "CustomUnits/formatters/MeasurementFormatter.hpp"
#include "CustomUnits/units/UnitMass.hpp"

namespace CustomUnits {

class MassMeasurementFormatter : public MeasurementFormatter {
public:
    MassMeasurementFormatter();

    std::string string(const Measurement<UnitMass>& measurement) const;
};

} // namespace CustomUnits
