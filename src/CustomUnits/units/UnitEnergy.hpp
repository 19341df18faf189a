#pragma once
// Energies, in joules (the base unit). Each electron-volt multiple is its own
// decimal constant, not computed from the electron volt.

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitEnergy final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitEnergy;
    using Ptr = std::shared_ptr<const UnitEnergy>;

    static const Ptr& baseUnit() { return joules(); }

    CORVALE_UNIT(joules, "J", 1)
    CORVALE_UNIT(kilojoules, "kJ", 1000)
    CORVALE_UNIT(kilocalories, "kcal", 4184)
    CORVALE_UNIT(calories, "cal", 4.184)
    CORVALE_UNIT(kilowattHours, "kWh", 3.6e6)
    CORVALE_UNIT(milliwattHours, "mWh", 3.6)
    CORVALE_UNIT(wattHours, "Wh", 3600)
    CORVALE_UNIT(electronVolts, "eV", 1.6021766208e-19)
    CORVALE_UNIT(kiloelectronVolts, "keV", 1.6021766208e-16)
    CORVALE_UNIT(megaelectronVolts, "MeV", 1.6021766208e-13)
    CORVALE_UNIT(gigaelectronVolts, "GeV", 1.6021766208e-10)
    CORVALE_UNIT(teraelectronVolts, "TeV", 1.6021766208e-7)
    CORVALE_UNIT(gigajoules, "GJ", 1e9)
    CORVALE_UNIT(megajoules, "MJ", 1e6)
    CORVALE_UNIT(millijoules, "mJ", 0.001)
    CORVALE_UNIT(microjoules, "µJ", 1e-6)
    CORVALE_UNIT(nanojoules, "nJ", 1e-9)

    // The energy of one electron volt in joules (1.6021766208e-19), computed once.
    static double joulesPerElectronVolt();
};

} // namespace CustomUnits
