/*
 * Converts a molar energy to the unit of the current style, then lets the base class write it.
 */
#include "CustomUnits/formatters/MolarEnergyMeasurementFormatter.hpp"

namespace CustomUnits {

MolarEnergyMeasurementFormatter::MolarEnergyMeasurementFormatter()
    : MolarEnergyMeasurementFormatter(2, Style::electronVolts) {}

MolarEnergyMeasurementFormatter::MolarEnergyMeasurementFormatter(Style style)
    : MolarEnergyMeasurementFormatter(2, style) {}

MolarEnergyMeasurementFormatter::MolarEnergyMeasurementFormatter(int maximumSignificantDigits, Style style)
    : CustomMeasurementFormatter(maximumSignificantDigits), style(style) {}

std::string MolarEnergyMeasurementFormatter::string(const Measurement<UnitMolarEnergy>& measurement) const {
    // The style is read on each call, so changing the public field affects later texts; 192970
    // J/mol becomes 2 eV.
    const auto& unit = style == Style::electronVolts ? UnitMolarEnergy::electronVolts()
                                                     : UnitMolarEnergy::joulesPerMole();
    // The base name is required: a plain string call would find this method again and recurse.
    return MeasurementFormatter::string(measurement.converted(unit));
}

} // namespace CustomUnits
