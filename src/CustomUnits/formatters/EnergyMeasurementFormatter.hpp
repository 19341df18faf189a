#pragma once
// Writes energies in one of three styles:
// - electronVolts (the default): by the energy in electron volts, below 100 in
//   eV, below 1e5 in keV, below 1e8 in MeV, below 9e11 in GeV, below 9e14 in
//   TeV, else (also NaN) in joules;
// - joules: by the signed own value, 1000 ≤ v < 1e6 in kJ, 1e6 ≤ v < 1e9 in MJ,
//   every other value in joules;
// - wattHours: by the signed own value, negative in kWh, below 3600 in mWh,
//   below 3.6e6 in Wh, else (also NaN) in kWh.
// Two significant digits unless made with another number.

#include <cstdint>

#include "CustomUnits/formatters/CustomMeasurementFormatter.hpp"
#include "CustomUnits/units/UnitEnergy.hpp"

namespace CustomUnits {

class EnergyMeasurementFormatter : public CustomMeasurementFormatter {
public:
    enum class Style : uint8_t { electronVolts = 0, joules = 1, wattHours = 2 };

    EnergyMeasurementFormatter();
    explicit EnergyMeasurementFormatter(Style style);
    EnergyMeasurementFormatter(int maximumSignificantDigits, Style style);

    Style style = Style::electronVolts;

    std::string string(const Measurement<UnitEnergy>& measurement) const;
};

} // namespace CustomUnits
