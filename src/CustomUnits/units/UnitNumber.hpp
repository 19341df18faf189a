#pragma once
// Plain counts; the count unit has the empty symbol, so a count shows no unit
// text.

#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

class UnitNumber final : public Dimension {
public:
    using Dimension::Dimension;
    using Self = UnitNumber;
    using Ptr = std::shared_ptr<const UnitNumber>;

    static const Ptr& baseUnit() { return count(); }

    CORVALE_UNIT(count, "", 1)
};

} // namespace CustomUnits
