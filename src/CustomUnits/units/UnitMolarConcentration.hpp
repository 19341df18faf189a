/*
 * Describes molar concentration units as shared, immutable Dimension objects.
 */
#pragma once
// Molar concentrations, in molar (the base unit).

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitMolarConcentration final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitMolarConcentration;
    using Ptr = std::shared_ptr<const UnitMolarConcentration>;

    static const Ptr& baseUnit() { return molar(); }

    // Factors lead to molar: 250 mM is 250 × 0.001 = 0.25 M.
    CORVALE_UNIT(molar, "M", 1)
    CORVALE_UNIT(millimolar, "mM", 0.001)
};

} // namespace CustomUnits
