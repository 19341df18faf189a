#pragma once
// Molar heat capacities, in joules per mole kelvin (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitMolarHeatCapacity final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitMolarHeatCapacity;
    using Ptr = std::shared_ptr<const UnitMolarHeatCapacity>;

    static const Ptr& baseUnit() { return joulesPerMoleKelvin(); }

    CORVALE_UNIT(joulesPerMoleKelvin, "J/mol∙K", 1)
    CORVALE_UNIT(kilojoulesPerMoleKelvin, "kJ/mol∙K", 1000)
};

} // namespace CustomUnits
