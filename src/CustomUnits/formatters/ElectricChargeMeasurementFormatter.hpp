#pragma once
// Writes particle charges (given in coulombs) in fC, pC, nC or µC, chosen by
// the magnitude: below 1e-13 C fC, below 1e-11 C pC, below 1e-8 C nC, else
// (also NaN) µC. One significant digit unless made with more.

#include "CustomUnits/formatters/MeasurementFormatter.hpp"
#include "CustomUnits/units/UnitElectricCharge.hpp"

namespace CustomUnits {

class ElectricChargeMeasurementFormatter : public MeasurementFormatter {
public:
    ElectricChargeMeasurementFormatter();
    explicit ElectricChargeMeasurementFormatter(int maximumSignificantDigits);
    std::string string(const Measurement<UnitElectricCharge>& measurement) const;
};

} // namespace CustomUnits
