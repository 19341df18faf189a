/*
 * Holds the settings and the final number-and-symbol join that the per-quantity formatters share.
 */
#include "CustomUnits/formatters/MeasurementFormatter.hpp"

namespace CustomUnits {

MeasurementFormatter::MeasurementFormatter()
    : locale_(localeIdentifier), numberFormatter_(localeIdentifier) {}

void MeasurementFormatter::setLocale(const std::string& locale) {
    locale_ = locale;
    numberFormatter_.setLocale(locale);
}

// Replaces the whole number formatter, so settings made on it earlier are lost; constructors that
// adjust it must call this first.
void MeasurementFormatter::configure(int maximumSignificantDigits) {
    unitStyle_ = UnitStyle::shortStyle;
    unitOptions_ = UnitOptions::providedUnit;
    locale_ = localeIdentifier;
    Support::NumberFormatter formatter(locale_);
    formatter.setUsesSignificantDigits(true);
    formatter.setMaximumSignificantDigits(maximumSignificantDigits);
    numberFormatter_ = formatter;
}

std::string MeasurementFormatter::text(double value, const std::string& symbol) const {
    // When the number formatter gives no text, the symbol alone is returned.
    return numberFormatter_.string(value).value_or("") + symbol;
}

std::string MeasurementFormatter::wholeNumberText(double value, const std::string& symbol) const {
    // Works on a copy, so the change lasts for this one call.
    Support::NumberFormatter whole = numberFormatter_;
    whole.setMaximumFractionDigits(0);
    return whole.string(value).value_or("") + symbol;
}

} // namespace CustomUnits
