/*
 * Describes rate units as shared, immutable Dimension objects.
 */
#pragma once
// Rates, per second (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitRate final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitRate;
    using Ptr = std::shared_ptr<const UnitRate>;

    static const Ptr& baseUnit() { return perSecond(); }

    // The quotients need floating-point operands, since 1 / 60 in integers is 0; 120 min⁻¹ is 2
    // s⁻¹.
    CORVALE_UNIT(perSecond, "s⁻¹", 1)
    CORVALE_UNIT(perMinute, "min⁻¹", 1.0 / 60.0)
    CORVALE_UNIT(perHour, "h⁻¹", 1.0 / 3600.0)
    CORVALE_UNIT(perDay, "d⁻¹", 1.0 / 86400.0)
};

} // namespace CustomUnits
