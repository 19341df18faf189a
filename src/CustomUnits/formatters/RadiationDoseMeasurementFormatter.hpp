#pragma once
// Writes radiation doses by the value in rads: below 1100 rad in rad, below
// 1.1e6 rad in krad, else (also NaN) in Mrad.

#include "CustomUnits/formatters/MeasurementFormatter.hpp"
#include "CustomUnits/units/UnitRadiationDose.hpp"

namespace CustomUnits {

class RadiationDoseMeasurementFormatter : public MeasurementFormatter {
public:
    RadiationDoseMeasurementFormatter();

    std::string string(const Measurement<UnitRadiationDose>& measurement) const;
};

} // namespace CustomUnits
