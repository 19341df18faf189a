#pragma once
// The units layer that stands in for the platform's measurements: a unit is an
// immutable shared object of one kind (a Dimension subclass such as UnitEnergy
// or UnitDensity) with a symbol and a linear converter to the kind's base unit.
// A value in a unit is value × coefficient + constant in the base unit.
//
// Each kind names its units as static members, created once on first use
// (thread-safe) and the same object at every later use. Two units are equal
// when they are of the same kind with the same symbol and converter.

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

namespace CustomUnits {

// The linear relation of a unit to its kind's base unit.
struct UnitConverterLinear {
    double coefficient = 1;
    double constant = 0;

    double baseUnitValue(double value) const { return value * coefficient + constant; }
    double value(double baseUnitValue) const { return (baseUnitValue - constant) / coefficient; }
    friend bool operator==(const UnitConverterLinear&, const UnitConverterLinear&) = default;
};

class Dimension {
public:
    Dimension(std::string symbol, UnitConverterLinear converter)
        : symbol_(std::move(symbol)), converter_(converter) {}
    virtual ~Dimension() = default;

    // The text shown after a value ("km/s"); may be empty.
    const std::string& symbol() const { return symbol_; }
    const UnitConverterLinear& converter() const { return converter_; }

    friend bool operator==(const Dimension& a, const Dimension& b) {
        return typeid(a) == typeid(b) && a.symbol_ == b.symbol_ && a.converter_ == b.converter_;
    }

private:
    std::string symbol_;
    UnitConverterLinear converter_;
};

// Two shared units are equal when they are the same object or equal units.
template <typename Kind>
bool sameUnit(const std::shared_ptr<const Kind>& a, const std::shared_ptr<const Kind>& b) {
    return a == b || (a && b && *a == *b);
}

} // namespace CustomUnits

// Declares a named unit of the kind being defined: a static member function
// giving the one shared unit object, made on first use.
#define CORVALE_UNIT(name, symbolText, coefficientValue)                                     \
    static const Ptr& name() {                                                              \
        static const Ptr unit = std::make_shared<const Self>(                               \
            symbolText, ::CustomUnits::UnitConverterLinear{coefficientValue, 0});           \
        return unit;                                                                        \
    }
