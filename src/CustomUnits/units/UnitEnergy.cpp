/*
 * Derives the joule value of one electron volt from the unit factors through Measurement's
 * conversion.
 */
#include "CustomUnits/units/UnitEnergy.hpp"

#include "CustomUnits/units/Measurement.hpp"

namespace CustomUnits {

double UnitEnergy::joulesPerElectronVolt() {
    static const double joules = Measurement<UnitEnergy>(1, electronVolts()).converted(UnitEnergy::joules()).value;
    return joules;
}

} // namespace CustomUnits
