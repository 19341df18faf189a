#pragma once
// Writes electrical resistivities by the own value (ohm metres) in nΩ∙m,
// µΩ∙m, mΩ∙m, Ω∙m, kΩ∙m, MΩ∙m or GΩ∙m; from 1e11 on and NaN in Ω∙m.

#include "CustomUnits/formatters/MeasurementFormatter.hpp"
#include "CustomUnits/units/UnitElectricalResistivity.hpp"

namespace CustomUnits {

class ResistivityMeasurementFormatter : public MeasurementFormatter {
public:
    ResistivityMeasurementFormatter();

    std::string string(const Measurement<UnitElectricalResistivity>& measurement) const;
};

} // namespace CustomUnits
