/*
 * Writes a voltage either with two significant digits or as a whole number, depending on its size
 * in volts. The checks run from small to large, and each relies on the earlier ones having
 * returned.
 */
#include "CustomUnits/formatters/ElectricPotentialMeasurementFormatter.hpp"

#include <cmath>

namespace CustomUnits {

ElectricPotentialMeasurementFormatter::ElectricPotentialMeasurementFormatter() { configure(2); }

std::string ElectricPotentialMeasurementFormatter::string(const Measurement<UnitElectricPotentialDifference>& measurement) const {
    const double v = measurement.converted(UnitElectricPotentialDifference::volts()).value;
    const double a = std::abs(v);
    using U = UnitElectricPotentialDifference;
    // NaN fails every comparison below and would otherwise end up in megavolts.
    if (std::isnan(a)) return MeasurementFormatter::string(measurement);
    if (a < 1e-5) return MeasurementFormatter::string(measurement.converted(U::microvolts()));
    if (a < 0.0009) return wholeNumberText(measurement.converted(U::microvolts()).value, U::microvolts()->symbol());
    if (a < 0.01) return MeasurementFormatter::string(measurement.converted(U::millivolts()));
    if (a < 0.9) return wholeNumberText(measurement.converted(U::millivolts()).value, U::millivolts()->symbol());
    // No conversion takes place here: 5000 mV arrives with a = 5 and is written in millivolts.
    if (a < 10) return MeasurementFormatter::string(measurement);
    // Two significant digits would turn 253 V into 250 V; the whole-number form keeps 253.
    if (a < 900) return wholeNumberText(measurement.value, measurement.unit->symbol());
    if (a < 10000) return MeasurementFormatter::string(measurement.converted(U::kilovolts()));
    if (a < 900000) return wholeNumberText(measurement.converted(U::kilovolts()).value, U::kilovolts()->symbol());
    if (a < 1e7) return MeasurementFormatter::string(measurement.converted(U::megavolts()));
    return wholeNumberText(measurement.converted(U::megavolts()).value, U::megavolts()->symbol());
}

} // namespace CustomUnits
