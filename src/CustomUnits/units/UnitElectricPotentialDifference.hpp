/*
 * Describes voltage units as shared, immutable Dimension objects, each carrying a symbol and its
 * size in volts.
 */
#pragma once
// Electric potential differences, in volts (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitElectricPotentialDifference final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitElectricPotentialDifference;
    using Ptr = std::shared_ptr<const UnitElectricPotentialDifference>;

    static const Ptr& baseUnit() { return volts(); }

    // Factors multiply a value into volts: 2 kV is 2 × 1000 = 2000 V.
    CORVALE_UNIT(volts, "V", 1)
    CORVALE_UNIT(megavolts, "MV", 1e6)
    CORVALE_UNIT(kilovolts, "kV", 1000)
    CORVALE_UNIT(millivolts, "mV", 0.001)
    CORVALE_UNIT(microvolts, "µV", 1e-6)
};

} // namespace CustomUnits
