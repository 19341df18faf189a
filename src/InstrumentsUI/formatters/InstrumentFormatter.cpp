/*
 * Sets up one formatter per display unit, all through one helper that fixes suffix, scale and
 * least number of fraction digits.
 */
#include "InstrumentsUI/formatters/InstrumentFormatter.hpp"

#include <QLocale>

namespace InstrumentsUI {

namespace {

// The stored value is multiplied for display, so a fraction of 0.25 with multiplier 100 and one
// digit reads "25.0 %". The suffix brings its own blank, or none.
Support::NumberFormatter unitFormatter(const char* suffix, double multiplier, int minimumFractionDigits) {
    Support::NumberFormatter formatter;
    formatter.setSuffix(suffix);
    formatter.setMultiplier(multiplier);
    formatter.setMinimumFractionDigits(minimumFractionDigits);
    return formatter;
}

} // namespace

InstrumentFormatter::InstrumentFormatter() : InstrumentFormatter(QLocale().name().toStdString()) {}

InstrumentFormatter::InstrumentFormatter(const std::string& locale)
    : percentFormatter(unitFormatter(" %", 100, 1)), musFormatter(unitFormatter(" µs", 1e6, 3)),
      nsFormatter(unitFormatter(" ns", 1e9, 1)), stretchFormatter(unitFormatter(" ns", 1e9, 0)),
      mmFormatter(unitFormatter(" mm", 1000, 0)), cm2Formatter(unitFormatter(" cm²", 10000, 0)),
      degreeFormatter(unitFormatter("º", 1, 0)), voltFormatter(unitFormatter(" V", 1, 0)),
      milliVoltFormatter(unitFormatter(" mV", 1000, 0)), microVoltFormatter(unitFormatter(" µV", 1e6, 0)),
      fCVoltFormatter(unitFormatter(" fC", 1e15, 1)) {
    // Reaches the measurement formatter alone; the number formatters are built without the locale.
    measurementFormatter.setLocale(locale);
}

} // namespace InstrumentsUI
