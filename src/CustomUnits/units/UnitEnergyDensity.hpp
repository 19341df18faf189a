#pragma once
// Energies per area, in joules per square metre (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitEnergyDensity final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitEnergyDensity;
    using Ptr = std::shared_ptr<const UnitEnergyDensity>;

    static const Ptr& baseUnit() { return joulesPerSquareMeter(); }

    CORVALE_UNIT(joulesPerSquareMeter, "J/m²", 1)
    CORVALE_UNIT(electronVoltsPerSquareMeter, "eV/m²", 1.6021766208e-19)
};

} // namespace CustomUnits
