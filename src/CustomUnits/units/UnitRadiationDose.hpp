/*
 * Describes absorbed dose units as shared, immutable Dimension objects.
 */
#pragma once
// Absorbed radiation doses, in grays (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitRadiationDose final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitRadiationDose;
    using Ptr = std::shared_ptr<const UnitRadiationDose>;

    static const Ptr& baseUnit() { return grays(); }

    // The rad multiples build on 0.01 Gy: one krad is 1000 × 0.01 = 10 Gy.
    CORVALE_UNIT(grays, "Gy", 1)
    CORVALE_UNIT(rads, "rad", 0.01)
    CORVALE_UNIT(kilorads, "krad", 10)
    CORVALE_UNIT(megarads, "Mrad", 10000)
};

} // namespace CustomUnits
