#pragma once
// One nuclide of an element with its natural abundance (a fraction of 1), as
// the periodic table lists it. Atoms take isotopic masses from it, the formula
// reader the most abundant isotope, the isotopologue expansion the abundances.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Support/core/coding/CodingValue.hpp"

namespace Chemistry {

struct Isotope {
    int64_t atomicNumber = 0;
    int64_t neutronNumber = 0;
    double isotopicMass = 0; // u
    double abundance = 0;

    // One entry of an element's "isotopes" list; a missing or unreadable key
    // gives 0 for its field alone.
    static Isotope fromDictionary(const Support::CodingValue::Dictionary& dictionary, int64_t atomicNumber);

    int64_t massNumber() const { return atomicNumber + neutronNumber; }
    // "a: 6 n: 6 mass: 12.0 abundance: 0.5"
    std::string description() const;
};

bool containsIsotope(std::span<const Isotope> isotopes, int64_t neutronNumber);
// The first isotope with that neutron number.
std::optional<Isotope> isotope(std::span<const Isotope> isotopes, int64_t neutronNumber);

} // namespace Chemistry
