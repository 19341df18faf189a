#pragma once
// Where a dust grain came from. A projectile record keeps one as its origin.
// Raw values 0 to 10 and 100 (artificial); keyed coding: the bare raw value.

#include <array>
#include <cstdint>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace DovArerevid {

enum class DustOrigin {
    unknown, isd, idp, jupiter, jovianStream, saturn, saturnStream, saturnERing, saturnGRing, saturnHyperionRing,
    saturnIDP, artificial
};

// The display text ("Saturnian Stream", "E Ring" …).
std::string_view description(DustOrigin origin);

// The case whose display text is exactly `text`; any other text gives unknown.
DustOrigin dustOriginFromDescription(std::string_view text);

} // namespace DovArerevid

template <>
struct Support::EnumTable<DovArerevid::DustOrigin> {
    static constexpr std::string_view name = "DustOrigin";
    using O = DovArerevid::DustOrigin;
    static constexpr std::array<EnumEntry<O, int64_t>, 12> entries{{
        {O::unknown, 0, "Unknown"},
        {O::isd, 1, "ISD"},
        {O::idp, 2, "IDP"},
        {O::jupiter, 3, "Jupiter"},
        {O::jovianStream, 4, "Jovian Stream"},
        {O::saturn, 5, "Saturn"},
        {O::saturnStream, 6, "Saturnian Stream"},
        {O::saturnERing, 7, "E Ring"},
        {O::saturnGRing, 8, "G Ring"},
        {O::saturnHyperionRing, 9, "Hyperion Ring"},
        {O::saturnIDP, 10, "Saturn/IDP"},
        {O::artificial, 100, "Artificial"},
    }};
};
