#pragma once
// Mass rates, in kilograms per second (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitMassRate final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitMassRate;
    using Ptr = std::shared_ptr<const UnitMassRate>;

    static const Ptr& baseUnit() { return kilogramsPerSecond(); }

    CORVALE_UNIT(kilogramsPerSecond, "kg/s", 1)
};

} // namespace CustomUnits
