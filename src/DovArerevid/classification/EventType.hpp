#pragma once
// What kind of event the instrument recorded. A spectrum event keeps one.
// Raw values 0 to 10; keyed coding: the bare raw value. The display order
// (sort index) differs from the raw-value order.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Support/core/values/Enumeration.hpp"

namespace DovArerevid {

enum class EventType {
    targetImpact, gridImpact, wallImpact, qdImpact, missingQd, noise, multipleQd, detectorImpact, altTargetImpact,
    test, wrongQD
};

// The display text ("Target Impact", "Sec. Target Impact" …), also its title.
std::string_view description(EventType type);

// The case whose display text is exactly `text`, or none.
std::optional<EventType> eventTypeFromDescription(std::string_view text);

// The eleven display texts in case order.
std::vector<std::string_view> eventTypeDescriptions();

// The position of the case in display order.
int sortIndex(EventType type);

// The case at display position `index`; any other index gives noise.
EventType eventTypeFromSortIndex(int index);

// The type's display title, "Event Type".
inline constexpr std::string_view eventTypeTitle = "Event Type";

} // namespace DovArerevid

template <>
struct Support::EnumTable<DovArerevid::EventType> {
    static constexpr std::string_view name = "EventType";
    using T = DovArerevid::EventType;
    static constexpr std::array<EnumEntry<T, int64_t>, 11> entries{{
        {T::targetImpact, 0, "Target Impact"},
        {T::gridImpact, 1, "Grid Impact"},
        {T::wallImpact, 2, "Wall Impact"},
        {T::qdImpact, 3, "QD Impact"},
        {T::missingQd, 4, "Missing QD"},
        {T::noise, 5, "Noise"},
        {T::multipleQd, 6, "Multiple QD"},
        {T::detectorImpact, 7, "Detector Impact"},
        {T::altTargetImpact, 8, "Sec. Target Impact"},
        {T::test, 9, "Test"},
        {T::wrongQD, 10, "Wrong QD"},
    }};
};
