#pragma once
// Writes voltages in µV, mV, their own unit, kV or MV by the magnitude in
// volts. From 0.9 of the next unit's step up to the change (0.0009 to 0.01 V
// for millivolts, 10 to 900 V in the own unit, ...) the value is written
// without fraction digits; each value is written on its own, so such a value
// leaves the formatter as it was. NaN is written in its own unit.

#include "CustomUnits/formatters/MeasurementFormatter.hpp"
#include "CustomUnits/units/UnitElectricPotentialDifference.hpp"

namespace CustomUnits {

class ElectricPotentialMeasurementFormatter : public MeasurementFormatter {
public:
    ElectricPotentialMeasurementFormatter();

    std::string string(const Measurement<UnitElectricPotentialDifference>& measurement) const;
};

} // namespace CustomUnits
