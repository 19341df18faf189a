/*
 * Describes mass units as shared, immutable Dimension objects with a symbol and a factor.
 */
#pragma once
// Masses, in kilograms (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitMass final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitMass;
    using Ptr = std::shared_ptr<const UnitMass>;

    static const Ptr& baseUnit() { return kilograms(); }

    // The base is the kilogram, not the gram, so grams have the factor 0.001: 250 g is 0.25 kg.
    CORVALE_UNIT(kilograms, "kg", 1)
    CORVALE_UNIT(grams, "g", 0.001)
    CORVALE_UNIT(milligrams, "mg", 1e-6)
    CORVALE_UNIT(micrograms, "µg", 1e-9)
    CORVALE_UNIT(nanograms, "ng", 1e-12)
    CORVALE_UNIT(picograms, "pg", 1e-15)
    CORVALE_UNIT(femtograms, "fg", 1e-18)
    CORVALE_UNIT(metricTons, "t", 1000)
};

} // namespace CustomUnits
