#pragma once
// Writes a charge with its uncertainty in fC, pC, nC or µC, chosen by the
// value's own magnitude in coulombs (below 1e-13, 1e-11, 1e-8; else and NaN
// µC). The uncertainty is written in the value's unit.

#include "CustomUnits/ranges/MeasurementRangeFormatter.hpp"
#include "CustomUnits/units/UnitElectricCharge.hpp"

namespace CustomUnits {

class ElectricChargeRangeMeasurementFormatter : public MeasurementRangeFormatter {
public:
    using MeasurementRangeFormatter::MeasurementRangeFormatter;

    std::optional<std::string> string(const std::vector<Measurement<UnitElectricCharge>>& measurements) const;
};

} // namespace CustomUnits
