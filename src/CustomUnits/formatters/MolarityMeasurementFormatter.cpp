/*
 * Writes small concentrations in thousandths and the others in molar.
 */
#include "CustomUnits/formatters/MolarityMeasurementFormatter.hpp"

#include <cmath>

#include <fmt/printf.h>

namespace CustomUnits {

std::string MolarityMeasurementFormatter::string(const Measurement<UnitMolarConcentration>& measurement) const {
    // The "m" in the format is the prefix for the symbol, and %.0f rounds to whole thousandths:
    // 0.0256 M gives "26 mM".
    if (std::abs(measurement.converted(UnitMolarConcentration::molar()).value) < 0.1)
        return fmt::sprintf("%.0f m", measurement.value * 1000) + measurement.unit->symbol();
    return MeasurementFormatter::string(measurement.converted(UnitMolarConcentration::molar()));
}

} // namespace CustomUnits
