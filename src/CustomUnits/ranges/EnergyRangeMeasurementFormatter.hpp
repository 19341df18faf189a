#pragma once
// Writes an energy with its uncertainty by the value in electron volts: eV
// below 900 (whole numbers), keV below 1e4 and whole below 9e5, MeV below 1e7
// and whole below 9e8, GeV below 1e10 and whole below 9e11, TeV below 1e13 and
// whole below 9e14, else (and NaN) joules.

#include "CustomUnits/ranges/MeasurementRangeFormatter.hpp"
#include "CustomUnits/units/UnitEnergy.hpp"

namespace CustomUnits {

class EnergyRangeMeasurementFormatter : public MeasurementRangeFormatter {
public:
    using MeasurementRangeFormatter::MeasurementRangeFormatter;

    std::optional<std::string> string(const std::vector<Measurement<UnitEnergy>>& measurements) const;
};

} // namespace CustomUnits
