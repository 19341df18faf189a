/*
 * Describes power units as shared, immutable Dimension objects, each pairing a symbol with its
 * size in watts.
 */
#pragma once
// Powers, in watts (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitPower final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitPower;
    using Ptr = std::shared_ptr<const UnitPower>;

    static const Ptr& baseUnit() { return watts(); }

    // Symbols differ by letter case: "MW" has the factor 1e6, "mW" 0.001.
    CORVALE_UNIT(watts, "W", 1)
    CORVALE_UNIT(gigawatts, "GW", 1e9)
    CORVALE_UNIT(megawatts, "MW", 1e6)
    CORVALE_UNIT(kilowatts, "kW", 1000)
    CORVALE_UNIT(milliwatts, "mW", 0.001)
    CORVALE_UNIT(microwatts, "µW", 1e-6)
    CORVALE_UNIT(nanowatts, "nW", 1e-9)
};

} // namespace CustomUnits
