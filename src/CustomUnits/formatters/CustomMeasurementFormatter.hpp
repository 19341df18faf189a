#pragma once
// The configured measurement formatter of the system, and the base of the
// energy, molar-energy, molar-susceptibility and molarity formatters: one
// significant digit unless told otherwise, and the reading of a number back
// from a displayed text.

#include <optional>
#include <string_view>

#include "CustomUnits/formatters/MeasurementFormatter.hpp"

namespace CustomUnits {

class CustomMeasurementFormatter : public MeasurementFormatter {
public:
    CustomMeasurementFormatter();
    CustomMeasurementFormatter(int maximumSignificantDigits, UnitStyle unitStyle, UnitOptions unitOptions);

    // The number before the first space of a text like "12 fC" (the whole
    // text when it has no space); nothing when that part is no number.
    virtual std::optional<double> value(std::string_view text) const;

protected:
    explicit CustomMeasurementFormatter(int maximumSignificantDigits);
};

} // namespace CustomUnits
