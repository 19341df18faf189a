#pragma once
// The configured formatter for lengths, written in the unit they carry.
// Two significant digits.

#include "CustomUnits/formatters/MeasurementFormatter.hpp"

namespace CustomUnits {

class LengthMeasurementFormatter : public MeasurementFormatter {
public:
    LengthMeasurementFormatter() { configure(2); }
};

} // namespace CustomUnits
