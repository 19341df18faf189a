#pragma once
// The configured formatter for mass rates, written in the unit they carry.
// Two significant digits.

#include "CustomUnits/formatters/MeasurementFormatter.hpp"

namespace CustomUnits {

class MassRateMeasurementFormatter : public MeasurementFormatter {
public:
    MassRateMeasurementFormatter() { configure(2); }
};

} // namespace CustomUnits
