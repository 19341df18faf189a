#pragma once
// Writes a voltage with its uncertainty in mV below 0.1 V, else (and NaN) in V.

#include "CustomUnits/ranges/MeasurementRangeFormatter.hpp"
#include "CustomUnits/units/UnitElectricPotentialDifference.hpp"

namespace CustomUnits {

class ElectricPotentialRangeMeasurementFormatter : public MeasurementRangeFormatter {
public:
    using MeasurementRangeFormatter::MeasurementRangeFormatter;

    std::optional<std::string> string(const std::vector<Measurement<UnitElectricPotentialDifference>>& measurements) const;
};

} // namespace CustomUnits
