#pragma once
// Specific heat capacities, in joules per kilogram kelvin (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitHeatCapacity final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitHeatCapacity;
    using Ptr = std::shared_ptr<const UnitHeatCapacity>;

    static const Ptr& baseUnit() { return joulesPerKilogramKelvin(); }

    CORVALE_UNIT(joulesPerKilogramKelvin, "J/kg∙K", 1)
    CORVALE_UNIT(kilojoulesPerKilogramKelvin, "kJ/kg∙K", 1000)
};

} // namespace CustomUnits
