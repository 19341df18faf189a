/*
 * Defines angle units as fixed multiples of a degree, sharing the converter logic of Dimension.
 */
#pragma once
// Angles, in degrees (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitAngle final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitAngle;
    using Ptr = std::shared_ptr<const UnitAngle>;

    static const Ptr& baseUnit() { return degrees(); }

    // Each factor is the number of degrees in one unit: 100 grad is 100 × 0.9 = 90.
    CORVALE_UNIT(degrees, "°", 1)
    CORVALE_UNIT(arcMinutes, "ʹ", 1.0 / 60.0)
    CORVALE_UNIT(arcSeconds, "ʺ", 1.0 / 3600.0)
    CORVALE_UNIT(radians, "rad", 57.29577951308232)
    CORVALE_UNIT(gradians, "grad", 0.9)
    CORVALE_UNIT(revolutions, "rev", 360)
};

} // namespace CustomUnits
