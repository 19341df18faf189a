/*
 * Renders an item as text and looks items up by name or alias.
 */
#include "PacketDecoder/decoding/PacketItem.hpp"

namespace PacketDecoder {

std::string PacketItem::description() const {
    // Bit position 19 prints as (2.3).
    return name + ": " + type + " start: (" + std::to_string(bitPosition / 8) + "." +
           std::to_string(bitPosition % 8) + ") size: " + std::to_string(size);
}

const PacketItem* PacketItem::first(const std::string& name, const std::vector<PacketItem>& items) {
    for (const auto& item : items)
        if (item.name == name) return &item;
    // A separate second pass lets an exact name win over an alias that stands earlier in the list.
    for (const auto& item : items)
        if (item.alias && *item.alias == name) return &item;
    return nullptr;
}

} // namespace PacketDecoder
