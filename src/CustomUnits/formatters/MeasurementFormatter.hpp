#pragma once
// Writes a measurement as display text: the number formatter's text of the
// value followed by the unit's symbol, with nothing between them ("32fC",
// "4.5pC", "12km/s"). That one join form is used by every measurement
// formatter, whatever the unit style: the texts read like the system's own
// hand-built ones ("(2.5±0.3)pC", "5.00∙10⁻²⁰kg") and the CLDR narrow unit
// style. The measurement is always written in the unit it carries; choosing a
// unit is the job of the per-quantity formatters built on this class.
//
// The per-quantity formatters are configured alike: short unit style, the
// provided-unit option, the locale "EN_CA" and a number formatter with
// significant digits in that locale, so texts do not depend on the user's
// regional settings. Formatting never changes a formatter: each value is
// written on its own, so a formatter may be shared between threads once it is
// configured.

#include <optional>
#include <string>

#include "CustomUnits/units/Measurement.hpp"
#include "Support/formatting/NumberFormatter.hpp"

namespace CustomUnits {

class MeasurementFormatter {
public:
    // The platform's unit styles and unit options, by their numeric values.
    enum class UnitStyle : int { shortStyle = 1, mediumStyle = 2, longStyle = 3 };
    enum class UnitOptions : unsigned { providedUnit = 1, naturalScale = 2, temperatureWithoutUnit = 4 };

    // The configuration every measurement formatter of the system starts from.
    static constexpr const char* localeIdentifier = "EN_CA";

    MeasurementFormatter();
    virtual ~MeasurementFormatter() = default;

    UnitStyle unitStyle() const { return unitStyle_; }
    void setUnitStyle(UnitStyle style) { unitStyle_ = style; }
    UnitOptions unitOptions() const { return unitOptions_; }
    void setUnitOptions(UnitOptions options) { unitOptions_ = options; }
    const std::string& locale() const { return locale_; }
    // Also sets the number formatter's locale.
    void setLocale(const std::string& locale);
    const Support::NumberFormatter& numberFormatter() const { return numberFormatter_; }
    Support::NumberFormatter& numberFormatter() { return numberFormatter_; }
    void setNumberFormatter(const Support::NumberFormatter& formatter) { numberFormatter_ = formatter; }

    // The measurement in the unit it carries.
    template <typename Kind>
    std::string string(const Measurement<Kind>& measurement) const {
        return text(measurement.value, measurement.unit->symbol());
    }

protected:
    // Short style, provided unit, "EN_CA", significant digits on with the given maximum.
    void configure(int maximumSignificantDigits);
    // The number text followed by the symbol.
    std::string text(double value, const std::string& symbol) const;
    // The same with no fraction digits for this one value.
    std::string wholeNumberText(double value, const std::string& symbol) const;

private:
    UnitStyle unitStyle_ = UnitStyle::shortStyle;
    UnitOptions unitOptions_ = UnitOptions::providedUnit;
    std::string locale_;
    Support::NumberFormatter numberFormatter_;
};

} // namespace CustomUnits
