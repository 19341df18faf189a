/*
 * Describes pressure units as shared, immutable Dimension objects, each with a symbol and a
 * factor.
 */
#pragma once
// Pressures, in pascals (newtons per square metre, the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitPressure final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitPressure;
    using Ptr = std::shared_ptr<const UnitPressure>;

    static const Ptr& baseUnit() { return newtonsPerMetersSquared(); }

    // Hectopascals and millibars share the factor 100 and differ in symbol: 1013 hPa and 1013 mbar
    // are both 101300 Pa.
    CORVALE_UNIT(newtonsPerMetersSquared, "Pa", 1)
    CORVALE_UNIT(gigapascals, "GPa", 1e9)
    CORVALE_UNIT(megapascals, "MPa", 1e6)
    CORVALE_UNIT(kilopascals, "kPa", 1000)
    CORVALE_UNIT(hectopascals, "hPa", 100)
    CORVALE_UNIT(bars, "bar", 100000)
    CORVALE_UNIT(millibars, "mbar", 100)
};

} // namespace CustomUnits
