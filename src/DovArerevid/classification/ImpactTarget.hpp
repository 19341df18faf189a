#pragma once
// Which surface of the instrument a grain hit. A spectrum event keeps one.
// Raw values 0 to 9; keyed coding: the bare raw value. unknown displays as
// "Unkown".

#include <array>
#include <cstdint>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace DovArerevid {

enum class ImpactTarget { unknown, iit, cat, cag, qpGrid, wall, wallItt, wallCat, wallCag, testpulse };

// The display text ("IIT", "CAT Grid", "Wall + IIT" …).
std::string_view description(ImpactTarget target);

} // namespace DovArerevid

template <>
struct Support::EnumTable<DovArerevid::ImpactTarget> {
    static constexpr std::string_view name = "ImpactTarget";
    using T = DovArerevid::ImpactTarget;
    static constexpr std::array<EnumEntry<T, int64_t>, 10> entries{{
        {T::unknown, 0, "Unkown"},
        {T::iit, 1, "IIT"},
        {T::cat, 2, "CAT"},
        {T::cag, 3, "CAT Grid"},
        {T::qpGrid, 4, "QP GRID"},
        {T::wall, 5, "Wall"},
        {T::wallItt, 6, "Wall + IIT"},
        {T::wallCat, 7, "Wall + CAT"},
        {T::wallCag, 8, "Wall + CAG"},
        {T::testpulse, 9, "Testpulse"},
    }};
};
