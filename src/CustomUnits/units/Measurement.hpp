#pragma once
// A physical quantity: a double value together with a unit of one kind
// (Measurement<UnitEnergy>, Measurement<UnitDensity>, ...). Materials, lines,
// references, channels, events and the formatters all pass quantities as
// measurements. Converting to another unit of the same kind gives
// value × coefficient(from) / coefficient(to) (plus the converters' constants).

#include <cassert>
#include <memory>

#include "CustomUnits/units/Dimension.hpp"

namespace CustomUnits {

template <typename Kind>
class Measurement {
public:
    using Unit = std::shared_ptr<const Kind>;

    Measurement(double value, Unit unit) : value(value), unit(std::move(unit)) {
        assert(this->unit && "a measurement needs a unit");
    }

    double value;
    Unit unit;

    // The same quantity in another unit of the kind.
    Measurement converted(const Unit& other) const {
        if (sameUnit(unit, other)) return {value, other};
        const double base = unit->converter().baseUnitValue(value);
        return {other->converter().value(base), other};
    }

    // The value rounded to single precision.
    float floatValue() const { return static_cast<float>(value); }

    // Equal quantities: the same value in equal units, or equal values in the base unit.
    friend bool operator==(const Measurement& a, const Measurement& b) {
        if (sameUnit(a.unit, b.unit)) return a.value == b.value;
        return a.unit->converter().baseUnitValue(a.value) == b.unit->converter().baseUnitValue(b.value);
    }
};

} // namespace CustomUnits
