/*
 * Chooses the unit of an energy from the style set at construction and the size of the value, then
 * converts it and lets the base write it. The electronvolt style converts before comparing; the
 * other two compare the raw value and so need it in joules.
 */
#include "CustomUnits/formatters/EnergyMeasurementFormatter.hpp"

#include <cmath>

namespace CustomUnits {

EnergyMeasurementFormatter::EnergyMeasurementFormatter() : EnergyMeasurementFormatter(2, Style::electronVolts) {}

EnergyMeasurementFormatter::EnergyMeasurementFormatter(Style style) : EnergyMeasurementFormatter(2, style) {}

EnergyMeasurementFormatter::EnergyMeasurementFormatter(int maximumSignificantDigits, Style style)
    : CustomMeasurementFormatter(maximumSignificantDigits), style(style) {}

std::string EnergyMeasurementFormatter::string(const Measurement<UnitEnergy>& measurement) const {
    using U = UnitEnergy;
    switch (style) {
    case Style::electronVolts: {
        // Joules divided by the joules in one electronvolt give the count that the limits use:
        // 1500 becomes 1.5 keV. From 9e14 on, and for NaN, the unit is joules.
        const double a =
            std::abs(measurement.converted(U::joules()).value / U::joulesPerElectronVolt());
        const auto& unit = a < 100    ? U::electronVolts()
                           : a < 1e5  ? U::kiloelectronVolts()
                           : a < 1e8  ? U::megaelectronVolts()
                           : a < 9e11 ? U::gigaelectronVolts()
                           : a < 9e14 ? U::teraelectronVolts()
                                      : U::joules();
        return MeasurementFormatter::string(measurement.converted(unit));
    }
    case Style::joules: {
        // The sign counts here: -5000 stays in joules, while 5000 becomes 5 kJ.
        const double v = measurement.value;
        const auto& unit = (v >= 1000 && v < 1e6) ? U::kilojoules()
                           : (v >= 1e6 && v < 1e9) ? U::megajoules()
                                                   : U::joules();
        return MeasurementFormatter::string(measurement.converted(unit));
    }
    case Style::wattHours: {
        // One watt-hour is 3600 J, so 1800 J becomes 500 mWh and 7200 J becomes 2 Wh. Negative
        // values go to kilowatt-hours whatever their size.
        const double v = measurement.value;
        const auto& unit = v < 0       ? U::kilowattHours()
                           : v < 3600  ? U::milliwattHours()
                           : v < 3.6e6 ? U::wattHours()
                                       : U::kilowattHours();
        return MeasurementFormatter::string(measurement.converted(unit));
    }
    }
    // Reached only by a style value outside the three cases, since each of them returns.
    return MeasurementFormatter::string(measurement);
}

} // namespace CustomUnits
