#pragma once
// Electrical conductivities, in siemens metres (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitElectricalConductivity final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitElectricalConductivity;
    using Ptr = std::shared_ptr<const UnitElectricalConductivity>;

    static const Ptr& baseUnit() { return siemensMeters(); }

    CORVALE_UNIT(siemensMeters, "S∙m", 1)
};

} // namespace CustomUnits
