#pragma once
// Lengths, in metres (the base unit), with the planetary radii of Saturn and
// Jupiter.

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitLength final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitLength;
    using Ptr = std::shared_ptr<const UnitLength>;

    static const Ptr& baseUnit() { return meters(); }

    CORVALE_UNIT(meters, "m", 1)
    CORVALE_UNIT(kilometers, "km", 1000)
    CORVALE_UNIT(centimeters, "cm", 0.01)
    CORVALE_UNIT(millimeters, "mm", 0.001)
    CORVALE_UNIT(micrometers, "µm", 1e-6)
    CORVALE_UNIT(nanometers, "nm", 1e-9)
    CORVALE_UNIT(picometers, "pm", 1e-12)
    CORVALE_UNIT(miles, "mi", 1609.344)
    CORVALE_UNIT(feet, "ft", 0.3048)
    CORVALE_UNIT(saturnRadii, "RS", 60330000)
    CORVALE_UNIT(jupiterRadii, "RJ", 71398000)
};

} // namespace CustomUnits
