/*
 * Sorts packet rows by one of three numeric keys and supplies the cases and labels for choosing
 * among them; sorting leaves each comparison to the same function that callers can use for a
 * single pair.
 */
#include "app/packets/PacketSortOrder.hpp"

#include <algorithm>

namespace Corvale::PacketSortOrders {

const std::vector<PacketSortOrder>& allCases() {
    static const std::vector<PacketSortOrder> cases{PacketSortOrder::receiving, PacketSortOrder::generationTime,
                                                    PacketSortOrder::sequenceCount};
    return cases;
}

std::string_view label(PacketSortOrder order) {
    switch (order) {
    case PacketSortOrder::receiving: return "Receiving";
    case PacketSortOrder::generationTime: return "Generation Time";
    case PacketSortOrder::sequenceCount: return "Sequence Count";
    }
    return "Receiving";
}

// The comparisons are strict, as the standard sort requires: for equal keys neither packet
// precedes the other.
bool precedes(PacketSortOrder order, const DataPacket& a, const DataPacket& b) {
    switch (order) {
    case PacketSortOrder::receiving: return a.packetCount < b.packetCount;
    case PacketSortOrder::generationTime: return a.packetGenerationTime < b.packetGenerationTime;
    case PacketSortOrder::sequenceCount: return a.sequenceCount < b.sequenceCount;
    }
    return false;
}

void sort(std::vector<DataPacket>& packets, PacketSortOrder order) {
    // Stability keeps ties in their incoming order. Sequence counts 7, 3, 7 become 3, 7, 7 with
    // the first 7 still ahead of the second.
    std::stable_sort(packets.begin(), packets.end(),
                     [order](const DataPacket& a, const DataPacket& b) { return precedes(order, a, b); });
}

} // namespace Corvale::PacketSortOrders
