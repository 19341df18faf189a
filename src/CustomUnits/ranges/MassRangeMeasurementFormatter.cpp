/*
 * Writes very small masses in power-of-ten form itself and finds the unit and rounding of larger
 * ones in a table.
 */
#include "CustomUnits/ranges/MassRangeMeasurementFormatter.hpp"

#include <cmath>

#include <fmt/printf.h>

#include "Support/formatting/AxisScaling.hpp"
#include "Support/formatting/ScriptDigits.hpp"

namespace CustomUnits {

std::optional<std::string> MassRangeMeasurementFormatter::string(const std::vector<Measurement<UnitMass>>& measurements) const {
    if (measurements.empty()) return std::nullopt;
    using U = UnitMass;
    const double x = measurements[0].converted(U::kilograms()).value;
    const double a = std::abs(x);
    // This limit is 0.1 fg, lower than in MassMeasurementFormatter, so 5e-19 kg is written in
    // femtograms here but in power form there.
    if (a < 1e-19) {
        const auto parts = Support::scientificParts(x);
        if (!parts) return "NaN";
        // Checked after the NaN case, so a lone zero value still gives "NaN" rather than no text.
        if (measurements.size() < 2) return std::nullopt;
        // The uncertainty in kilograms, on the value's scale.
        const double u = measurements[1].converted(U::kilograms()).value * parts->scale;
        // One decimal whatever fraction digits are set: 5e-20 ± 1.2e-20 kg gives 5.0 and 1.2 on
        // the shared exponent -20.
        return fmt::sprintf("(%.1f±%.1f)∙", parts->mantissa, u) + Support::powerOfTenText(parts->exponent) + "kg";
    }
    struct Band { double bound; const U::Ptr& unit; bool whole; };
    // Bounds must ascend, as the first match wins: 5e-18 kg is 5 fg with decimals, 5e-17 kg a
    // whole 50 fg.
    const Band bands[] = {
        {1e-17, U::femtograms(), false}, {9e-16, U::femtograms(), true},
        {1e-14, U::picograms(), false},  {9e-13, U::picograms(), true},
        {1e-11, U::nanograms(), true},   {9e-10, U::nanograms(), true},
        {1e-8, U::micrograms(), false},  {9e-7, U::micrograms(), true},
        {1e-5, U::milligrams(), false},  {0.0009, U::milligrams(), true},
        {0.01, U::grams(), false},       {0.9, U::grams(), true},
    };
    for (const auto& band : bands)
        if (a < band.bound) return MeasurementRangeFormatter::string(measurements, band.unit, band.whole);
    return MeasurementRangeFormatter::string(measurements, U::kilograms(), false);
}

} // namespace CustomUnits
