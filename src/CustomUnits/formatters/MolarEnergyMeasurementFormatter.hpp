#pragma once
// Writes molar energies in the unit of its style: electron volts ("eV", 96485
// J/mol, the default) or joules per mole ("J/mol"). Two significant digits
// unless made with another number.

#include <cstdint>

#include "CustomUnits/formatters/CustomMeasurementFormatter.hpp"
#include "CustomUnits/units/UnitMolarEnergy.hpp"

namespace CustomUnits {

class MolarEnergyMeasurementFormatter : public CustomMeasurementFormatter {
public:
    enum class Style : uint8_t { electronVolts = 0, joulesPerMol = 1 };

    MolarEnergyMeasurementFormatter();
    explicit MolarEnergyMeasurementFormatter(Style style);
    MolarEnergyMeasurementFormatter(int maximumSignificantDigits, Style style);

    Style style = Style::electronVolts;

    std::string string(const Measurement<UnitMolarEnergy>& measurement) const;
};

} // namespace CustomUnits
