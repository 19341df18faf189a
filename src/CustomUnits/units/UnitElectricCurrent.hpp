/*
 * Defines current units as decimal multiples of the ampere, sharing the converter logic of
 * Dimension.
 */
#pragma once
// Electric currents, in amperes (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitElectricCurrent final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitElectricCurrent;
    using Ptr = std::shared_ptr<const UnitElectricCurrent>;

    static const Ptr& baseUnit() { return amperes(); }

    // Each factor is the number of amperes in one unit: 250 mA is 250 × 0.001 = 0.25 A.
    CORVALE_UNIT(amperes, "A", 1)
    CORVALE_UNIT(megaamperes, "MA", 1e6)
    CORVALE_UNIT(kiloamperes, "kA", 1000)
    CORVALE_UNIT(milliamperes, "mA", 0.001)
    CORVALE_UNIT(microamperes, "µA", 1e-6)
    CORVALE_UNIT(nanoamperes, "nA", 1e-9)
    CORVALE_UNIT(picoamperes, "pA", 1e-12)
};

} // namespace CustomUnits
