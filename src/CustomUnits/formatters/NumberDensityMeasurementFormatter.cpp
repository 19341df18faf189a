/*
 * Sends very small and large densities to PowerFormatter and the rest to the base class.
 */
#include "CustomUnits/formatters/NumberDensityMeasurementFormatter.hpp"

#include <cmath>

#include "Support/formatting/PowerFormatter.hpp"

namespace CustomUnits {

NumberDensityMeasurementFormatter::NumberDensityMeasurementFormatter() { configure(2); }

std::string NumberDensityMeasurementFormatter::string(const Measurement<UnitNumberDensity>& measurement) const {
    const double a = std::abs(measurement.value);
    // Zero takes this branch too. The PowerFormatter is a fresh one, so the two digits configured
    // above are not passed to it.
    if (a <= 0.1 || a >= 1000)
        return Support::PowerFormatter().string(measurement.value) + measurement.unit->symbol();
    return MeasurementFormatter::string(measurement);
}

} // namespace CustomUnits
