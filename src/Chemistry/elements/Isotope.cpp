/*
 * Builds isotopes from property-list dictionaries, formats them and finds one by neutron number in
 * a list. A value of the wrong kind is treated like a missing one and becomes 0, and the atomic
 * number comes from the caller, not from the entry.
 */
#include "Chemistry/elements/Isotope.hpp"

#include <cmath>

#include "NumericalMethods/DoubleDescription.hpp"

namespace Chemistry {

namespace {
// An integer property-list number, or a real that is exactly one.
std::optional<int64_t> exactInteger(const Support::CodingValue* value) {
    if (!value) return std::nullopt;
    switch (value->kind()) {
    case Support::CodingValue::Kind::integer:
        return value->integer();
    case Support::CodingValue::Kind::real: {
        const double real = value->real();
        // The limit lies just below 2^63 (about 9.22e18), so the cast stays in range. 6.0 gives 6;
        // 6.5, infinity and NaN give none.
        if (std::isfinite(real) && std::trunc(real) == real && std::fabs(real) < 9.2e18) return int64_t(real);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}
// Takes integers as well as reals, so a mass written as 12 is read as 12.0.
std::optional<double> number(const Support::CodingValue* value) {
    if (!value || !value->isNumber()) return std::nullopt;
    return value->numberAsDouble();
}
} // namespace

Isotope Isotope::fromDictionary(const Support::CodingValue::Dictionary& dictionary, int64_t atomicNumber) {
    Isotope result;
    result.atomicNumber = atomicNumber;
    result.neutronNumber = exactInteger(dictionary.find("neutronNumber")).value_or(0);
    result.isotopicMass = number(dictionary.find("isotopicMass")).value_or(0);
    result.abundance = number(dictionary.find("abundance")).value_or(0);
    return result;
}

std::string Isotope::description() const {
    return "a: " + std::to_string(atomicNumber) + " n: " + std::to_string(neutronNumber) +
           " mass: " + NumericalMethods::doubleDescription(isotopicMass) +
           " abundance: " + NumericalMethods::doubleDescription(abundance);
}

bool containsIsotope(std::span<const Isotope> isotopes, int64_t neutronNumber) {
    return isotope(isotopes, neutronNumber).has_value();
}

// Linear search that returns a copy, so the result does not depend on the list's lifetime.
std::optional<Isotope> isotope(std::span<const Isotope> isotopes, int64_t neutronNumber) {
    for (const auto& candidate : isotopes)
        if (candidate.neutronNumber == neutronNumber) return candidate;
    return std::nullopt;
}

} // namespace Chemistry
