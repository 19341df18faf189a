#pragma once
// Writes number densities: up to 0.1 (bound included) and from 1000 on, the
// own value through PowerFormatter followed by the unit's symbol; between
// them (and NaN) in the own unit.

#include "CustomUnits/formatters/MeasurementFormatter.hpp"
#include "CustomUnits/units/UnitNumberDensity.hpp"

namespace CustomUnits {

class NumberDensityMeasurementFormatter : public MeasurementFormatter {
public:
    NumberDensityMeasurementFormatter();

    std::string string(const Measurement<UnitNumberDensity>& measurement) const;
};

} // namespace CustomUnits
