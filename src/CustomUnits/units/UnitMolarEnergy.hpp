#pragma once
// Molar energies, in joules per mole (the base unit). Its electron volt is 96485
// J/mol exactly.

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitMolarEnergy final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitMolarEnergy;
    using Ptr = std::shared_ptr<const UnitMolarEnergy>;

    static const Ptr& baseUnit() { return joulesPerMole(); }

    CORVALE_UNIT(joulesPerMole, "J/mol", 1)
    CORVALE_UNIT(kilojoulesPerMole, "kJ/mol", 1000)
    CORVALE_UNIT(electronVolts, "eV", 96485)
};

} // namespace CustomUnits
