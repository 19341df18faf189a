#pragma once
// Durations, in seconds (the base unit). `days` and the singular sub-second
// units are Corvale's own; the plural ones are the standard catalogue's (the
// duration formatter uses those). The singular and plural units share symbols
// and factors but are separate objects.

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitDuration final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitDuration;
    using Ptr = std::shared_ptr<const UnitDuration>;

    static const Ptr& baseUnit() { return seconds(); }

    CORVALE_UNIT(seconds, "s", 1)
    CORVALE_UNIT(minutes, "min", 60)
    CORVALE_UNIT(hours, "h", 3600)
    CORVALE_UNIT(milliseconds, "ms", 0.001)
    CORVALE_UNIT(microseconds, "µs", 1e-6)
    CORVALE_UNIT(nanoseconds, "ns", 1e-9)
    CORVALE_UNIT(picoseconds, "ps", 1e-12)
    CORVALE_UNIT(days, "d", 86400)
    CORVALE_UNIT(millisecond, "ms", 0.001)
    CORVALE_UNIT(microsecond, "µs", 1e-6)
    CORVALE_UNIT(nanosecond, "ns", 1e-9)
};

} // namespace CustomUnits
