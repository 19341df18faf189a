#pragma once
// Mass fluxes, in kilograms per square metre second (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitMassFlux final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitMassFlux;
    using Ptr = std::shared_ptr<const UnitMassFlux>;

    static const Ptr& baseUnit() { return kilogramsPerSquareMeterSecond(); }

    CORVALE_UNIT(kilogramsPerSquareMeterSecond, "kg/m²s", 1)
};

} // namespace CustomUnits
