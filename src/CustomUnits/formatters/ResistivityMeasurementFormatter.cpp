/*
 * Chooses a prefixed unit by magnitude, then converts and writes with one significant digit.
 */
#include "CustomUnits/formatters/ResistivityMeasurementFormatter.hpp"

#include <cmath>

namespace CustomUnits {

ResistivityMeasurementFormatter::ResistivityMeasurementFormatter() { configure(1); }

std::string ResistivityMeasurementFormatter::string(const Measurement<UnitElectricalResistivity>& measurement) const {
    // Taken without conversion, so the measurement must be carried in ohm metres for the limits to
    // fit.
    const double a = std::abs(measurement.value);
    using U = UnitElectricalResistivity;
    // Each unit runs up to 100 of itself: 5e-5 becomes 50 µΩ∙m, but 2e-4 becomes 0.2 mΩ∙m.
    const auto& unit = a < 1e-7   ? U::nanoohmMeters()
                       : a < 1e-4 ? U::microohmMeters()
                       : a < 0.1  ? U::milliohmMeters()
                       : a < 100  ? U::ohmMeters()
                       : a < 1e5  ? U::kiloohmMeters()
                       : a < 1e8  ? U::megaohmMeters()
                       : a < 1e11 ? U::gigaohmMeters()
                                  : U::ohmMeters();
    return MeasurementFormatter::string(measurement.converted(unit));
}

} // namespace CustomUnits
