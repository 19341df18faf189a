#pragma once
// The formatters with which the instrument editor's pages show and read
// instrument quantities in their display units: a measurement formatter in
// the given locale, and number formatters that scale the stored SI value
// (seconds to µs or ns, metres to mm, square metres to cm², volts to mV or
// µV, coulombs to fC, fractions to per cent) and write the unit after it.
// The number formatters keep the number formatter's default locale.

#include <string>

#include "CustomUnits/formatters/MeasurementFormatter.hpp"
#include "Support/formatting/NumberFormatter.hpp"

namespace InstrumentsUI {

struct InstrumentFormatter {
    // The current locale of the application.
    InstrumentFormatter();
    explicit InstrumentFormatter(const std::string& locale);

    CustomUnits::MeasurementFormatter measurementFormatter;
    Support::NumberFormatter percentFormatter;   // "# %", × 100, at least 1 fraction digit
    Support::NumberFormatter musFormatter;       // "# µs", × 1e6, at least 3
    Support::NumberFormatter nsFormatter;        // "# ns", × 1e9, at least 1
    Support::NumberFormatter stretchFormatter;   // "# ns", × 1e9
    Support::NumberFormatter mmFormatter;        // "# mm", × 1000
    Support::NumberFormatter cm2Formatter;       // "# cm²", × 10000
    Support::NumberFormatter degreeFormatter;    // "#º" (masculine ordinal indicator, no blank)
    Support::NumberFormatter voltFormatter;      // "# V"
    Support::NumberFormatter milliVoltFormatter; // "# mV", × 1000
    Support::NumberFormatter microVoltFormatter; // "# µV", × 1e6
    Support::NumberFormatter fCVoltFormatter;    // "# fC", × 1e15, at least 1
};

} // namespace InstrumentsUI
