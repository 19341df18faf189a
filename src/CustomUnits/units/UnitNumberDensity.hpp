/*
 * Describes number density units as shared, immutable Dimension objects.
 */
#pragma once
// Number densities, per cubic metre (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitNumberDensity final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitNumberDensity;
    using Ptr = std::shared_ptr<const UnitNumberDensity>;

    static const Ptr& baseUnit() { return perCubicMeter(); }

    // Smaller volumes have larger factors: a cubic metre holds 1e6 cubic centimetres, so 5 cm⁻³ is
    // 5e6 m⁻³.
    CORVALE_UNIT(perCubicMeter, "m⁻³", 1)
    CORVALE_UNIT(perCubicCentimeter, "cm⁻³", 1e6)
    CORVALE_UNIT(perCubicKilometer, "km⁻³", 1e-9)
};

} // namespace CustomUnits
