/*
 * Describes resistivity units as shared, immutable Dimension objects, each carrying a symbol and a
 * factor relative to baseUnit().
 */
#pragma once
// Electrical resistivities, in ohm metres (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitElectricalResistivity final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitElectricalResistivity;
    using Ptr = std::shared_ptr<const UnitElectricalResistivity>;

    static const Ptr& baseUnit() { return ohmMeters(); }

    // The factor 1 makes this the reference for the rest: 5 µΩ∙m is 5 × 1e-6 ohm metres.
    CORVALE_UNIT(ohmMeters, "Ω∙m", 1)
    CORVALE_UNIT(nanoohmMeters, "nΩ∙m", 1e-9)
    CORVALE_UNIT(microohmMeters, "µΩ∙m", 1e-6)
    CORVALE_UNIT(milliohmMeters, "mΩ∙m", 0.001)
    CORVALE_UNIT(kiloohmMeters, "kΩ∙m", 1000)
    CORVALE_UNIT(megaohmMeters, "MΩ∙m", 1e6)
    CORVALE_UNIT(gigaohmMeters, "GΩ∙m", 1e9)
};

} // namespace CustomUnits
