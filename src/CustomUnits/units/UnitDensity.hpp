#pragma once
// Mass densities, in kilograms per cubic metre (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitDensity final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitDensity;
    using Ptr = std::shared_ptr<const UnitDensity>;

    static const Ptr& baseUnit() { return kilogramsPerCubicMeter(); }

    CORVALE_UNIT(kilogramsPerCubicMeter, "kg/m³", 1)
    CORVALE_UNIT(gramsPerCubicCentimeter, "g/cm³", 1000)
};

} // namespace CustomUnits
