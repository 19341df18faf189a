#pragma once
// Electric charges, in coulombs (the base unit); particle charges are shown in
// the sub-coulomb units.

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitElectricCharge final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitElectricCharge;
    using Ptr = std::shared_ptr<const UnitElectricCharge>;

    static const Ptr& baseUnit() { return coulombs(); }

    CORVALE_UNIT(coulombs, "C", 1)
    CORVALE_UNIT(megaampereHours, "MAh", 3.6e9)
    CORVALE_UNIT(kiloampereHours, "kAh", 3.6e6)
    CORVALE_UNIT(ampereHours, "Ah", 3600)
    CORVALE_UNIT(milliampereHours, "mAh", 3.6)
    CORVALE_UNIT(microampereHours, "µAh", 0.0036)
    CORVALE_UNIT(microcoulombs, "µC", 1e-6)
    CORVALE_UNIT(nanocoulombs, "nC", 1e-9)
    CORVALE_UNIT(picocoulombs, "pC", 1e-12)
    CORVALE_UNIT(femtocoulombs, "fC", 1e-15)
};

} // namespace CustomUnits
