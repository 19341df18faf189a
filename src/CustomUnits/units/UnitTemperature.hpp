/*
 * Describes temperature units as shared, immutable Dimension objects.
 */
#pragma once
// Temperatures, in kelvin (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitTemperature final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitTemperature;
    using Ptr = std::shared_ptr<const UnitTemperature>;

    static const Ptr& baseUnit() { return kelvin(); }

    CORVALE_UNIT(kelvin, "K", 1)
    static const Ptr& celsius() {
        // Celsius needs an offset as well as a factor, so it is built by hand: 25 °C is 25 +
        // 273.15 = 298.15 K.
        static const Ptr unit = std::make_shared<const Self>("°C", UnitConverterLinear{1, 273.15});
        return unit;
    }
};

} // namespace CustomUnits
