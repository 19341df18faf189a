/*
 * Writes small susceptibilities with a fixed power of ten and converts the others.
 */
#include "CustomUnits/formatters/MolarSusceptibilityMeasurementFormatter.hpp"

#include <cmath>

#include <fmt/printf.h>

namespace CustomUnits {

std::string MolarSusceptibilityMeasurementFormatter::string(
    const Measurement<UnitMolarMagneticSusceptibility>& measurement) const {
    // The carried value is tested without conversion, and the exponent never adapts: 0.00005 gives
    // 50.0 before the power.
    if (std::abs(measurement.value) < 0.1)
        return fmt::sprintf("%.1f⋅10⁻⁶ ", measurement.value * 1e6) + measurement.unit->symbol();
    return MeasurementFormatter::string(
        measurement.converted(UnitMolarMagneticSusceptibility::cubicCentimetersPerMole()));
}

} // namespace CustomUnits
