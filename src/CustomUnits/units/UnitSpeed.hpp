#pragma once
// Speeds, in metres per second (the base unit); dust particles move in
// kilometres per second.

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitSpeed final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitSpeed;
    using Ptr = std::shared_ptr<const UnitSpeed>;

    static const Ptr& baseUnit() { return metersPerSecond(); }

    CORVALE_UNIT(metersPerSecond, "m/s", 1)
    CORVALE_UNIT(kilometersPerHour, "km/h", 1.0 / 3.6)
    CORVALE_UNIT(milesPerHour, "mph", 0.44704)
    CORVALE_UNIT(knots, "kn", 1852.0 / 3600.0)
    CORVALE_UNIT(kilometersPerSecond, "km/s", 1000)
};

} // namespace CustomUnits
