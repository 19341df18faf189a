/*
 * Converts impact types to and from display texts and display positions, and lists the texts in
 * display order. The positions live in one array, which both directions and the sorted list rely
 * on.
 */
#include <algorithm>

#include "DovArerevid/classification/ImpactType.hpp"

namespace DovArerevid {

namespace {

// Display positions, indexed by case.
constexpr std::array<int, 6> sortIndices{5, 1, 0, 4, 3, 2};

} // namespace

std::string_view description(ImpactType type) { return Support::text(type); }

ImpactType impactTypeFromDescription(std::string_view text) {
    return Support::fromText<ImpactType>(text).value_or(ImpactType::unknown);
}

int sortIndex(ImpactType type) { return sortIndices[static_cast<size_t>(type)]; }

ImpactType impactTypeFromSortIndex(int index) {
    // Inverts sortIndex by search, which needs the positions to be distinct: index 2 is found at
    // place 5, iceAccelerator.
    for (size_t type = 0; type < sortIndices.size(); ++type)
        if (sortIndices[type] == index) return static_cast<ImpactType>(type);
    return ImpactType::unknown;
}

std::vector<std::string_view> impactTypeSortedDescriptions() {
    std::vector<ImpactType> cases = Support::allCases<ImpactType>();
    // Sorts by display position, so the list runs from accelerator (0) and space (1) to unknown
    // (5).
    std::ranges::sort(cases, {}, [](ImpactType type) { return sortIndex(type); });
    std::vector<std::string_view> texts;
    for (ImpactType type : cases) texts.push_back(description(type));
    return texts;
}

} // namespace DovArerevid
