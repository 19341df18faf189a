#pragma once
// Molar magnetic susceptibilities, in cubic metres per mole (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitMolarMagneticSusceptibility final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitMolarMagneticSusceptibility;
    using Ptr = std::shared_ptr<const UnitMolarMagneticSusceptibility>;

    static const Ptr& baseUnit() { return cubicMetersPerMole(); }

    CORVALE_UNIT(cubicMetersPerMole, "m³/mol", 1)
    CORVALE_UNIT(cubicCentimetersPerMole, "cm³/mol", 1e-6)
};

} // namespace CustomUnits
