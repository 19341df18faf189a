/*
 * Picks one of three ways to write a mass from its magnitude in kilograms: power-of-ten text,
 * PowerFormatter text, or a converted measurement handed to the base class.
 */
#include "CustomUnits/formatters/MassMeasurementFormatter.hpp"

#include <cmath>

#include <fmt/printf.h>

#include "Support/formatting/AxisScaling.hpp"
#include "Support/formatting/PowerFormatter.hpp"
#include "Support/formatting/ScriptDigits.hpp"

namespace CustomUnits {

MassMeasurementFormatter::MassMeasurementFormatter() { configure(2); }

std::string MassMeasurementFormatter::string(const Measurement<UnitMass>& measurement) const {
    const double a = std::abs(measurement.converted(UnitMass::kilograms()).value);
    // Must come before the unit choice below, whose first test would write these values in
    // femtograms.
    if (a < 9e-19) {
        const auto parts = Support::scientificParts(measurement.converted(UnitMass::kilograms()).value);
        if (!parts) return "NaN";
        return fmt::sprintf("%.*f", numberFormatter().maximumSignificantDigits(), parts->mantissa) + "∙" +
               Support::powerOfTenText(parts->exponent) + "kg";
    }
    // The test is in kilograms but the text keeps the carried unit: 2e6 g counts as 2000 kg and is
    // written from 2e6.
    if (a >= 1000) return Support::PowerFormatter().string(measurement.value) + measurement.unit->symbol();
    // The first match wins, so 5e-10 kg becomes 500 ng and 9.5e-10 kg becomes 0.95 µg.
    const auto& unit = a < 9e-16   ? UnitMass::femtograms()
                       : a < 9e-13 ? UnitMass::picograms()
                       : a < 9e-10 ? UnitMass::nanograms()
                       : a < 9e-7  ? UnitMass::micrograms()
                       : a < 0.0009 ? UnitMass::milligrams()
                       : a < 0.9   ? UnitMass::grams()
                                   : UnitMass::kilograms();
    return MeasurementFormatter::string(measurement.converted(unit));
}

} // namespace CustomUnits
