#pragma once
// What produced an impact: space, an accelerator, a laser … A data set keeps
// one as its dust source. Raw values 0 to 5; keyed coding: the bare raw value.
// The display order (sort index) differs from the raw-value order.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Support/core/values/Enumeration.hpp"

namespace DovArerevid {

enum class ImpactType { unknown, space, accelerator, laser, waterBeam, iceAccelerator };

// The display text ("Space Impact", "Water Beam" …).
std::string_view description(ImpactType type);

// The case whose display text is exactly `text`; any other text gives unknown.
ImpactType impactTypeFromDescription(std::string_view text);

// The position of the case in display order (accelerator 0 … unknown 5).
int sortIndex(ImpactType type);

// The case at display position `index`; 5 and every other index give unknown.
ImpactType impactTypeFromSortIndex(int index);

// The six display texts in display order.
std::vector<std::string_view> impactTypeSortedDescriptions();

} // namespace DovArerevid

template <>
struct Support::EnumTable<DovArerevid::ImpactType> {
    static constexpr std::string_view name = "ImpactType";
    using T = DovArerevid::ImpactType;
    static constexpr std::array<EnumEntry<T, int64_t>, 6> entries{{
        {T::unknown, 0, "Unknown"},
        {T::space, 1, "Space Impact"},
        {T::accelerator, 2, "Accelerator Impact"},
        {T::laser, 3, "Laser Impact"},
        {T::waterBeam, 4, "Water Beam"},
        {T::iceAccelerator, 5, "Ice Accelerator Impact"},
    }};
};
