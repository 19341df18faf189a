#pragma once
// Writes currents (given in amperes) in pA, nA, µA, mA or A by magnitude:
// below 1e-10 A pA, below 1e-7 A nA, below 1e-4 A µA, below 0.1 A mA, else
// (also NaN) A.

#include "CustomUnits/formatters/MeasurementFormatter.hpp"
#include "CustomUnits/units/UnitElectricCurrent.hpp"

namespace CustomUnits {

class ElectricCurrentMeasurementFormatter : public MeasurementFormatter {
public:
    ElectricCurrentMeasurementFormatter();

    std::string string(const Measurement<UnitElectricCurrent>& measurement) const;
};

} // namespace CustomUnits
