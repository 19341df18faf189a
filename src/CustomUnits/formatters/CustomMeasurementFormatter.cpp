/*
 * Sets the digit count first and then the unit style and options, and reads the number back from a
 * displayed text.
 */
#include "CustomUnits/formatters/CustomMeasurementFormatter.hpp"

namespace CustomUnits {

CustomMeasurementFormatter::CustomMeasurementFormatter() : CustomMeasurementFormatter(1) {}

CustomMeasurementFormatter::CustomMeasurementFormatter(int maximumSignificantDigits) {
    configure(maximumSignificantDigits);
}

CustomMeasurementFormatter::CustomMeasurementFormatter(int maximumSignificantDigits, UnitStyle unitStyle,
                                                       UnitOptions unitOptions)
    : CustomMeasurementFormatter(maximumSignificantDigits) {
    setUnitStyle(unitStyle);
    setUnitOptions(unitOptions);
}

std::optional<double> CustomMeasurementFormatter::value(std::string_view text) const {
    // Without a space, find gives npos and substr keeps the whole text. A leading space leaves an
    // empty part to parse.
    return numberFormatter().number(text.substr(0, text.find(' ')));
}

} // namespace CustomUnits
