/*
 * Converts event types to and from display texts and display positions; the texts come from the
 * enumeration table, the positions from a local array.
 */
#include "DovArerevid/classification/EventType.hpp"

namespace DovArerevid {

namespace {

// Display positions, indexed by case.
constexpr std::array<int, 11> sortIndices{0, 2, 3, 7, 8, 6, 9, 4, 1, 5, 10};

} // namespace

std::string_view description(EventType type) { return Support::text(type); }

std::optional<EventType> eventTypeFromDescription(std::string_view text) { return Support::fromText<EventType>(text); }

std::vector<std::string_view> eventTypeDescriptions() {
    std::vector<std::string_view> texts;
    for (const auto& entry : Support::EnumTable<EventType>::entries) texts.push_back(entry.text);
    return texts;
}

// The cast is a valid index because the enumerators count up from 0 without gaps; a new case needs
// its own entry in sortIndices.
int sortIndex(EventType type) { return sortIndices[static_cast<size_t>(type)]; }

EventType eventTypeFromSortIndex(int index) {
    // Searches the position array backwards: index 3 is found at place 2, which is wallImpact.
    for (size_t type = 0; type < sortIndices.size(); ++type)
        if (sortIndices[type] == index) return static_cast<EventType>(type);
    return EventType::noise;
}

} // namespace DovArerevid
