#pragma once
// The order of the document window's packet list: by packet count (the order
// of receiving), by generation time or by CCSDS sequence count, always
// ascending. The order picker lists the cases in declaration order.

#include <string_view>
#include <vector>

#include "app/packets/DataPacket.hpp"

namespace Corvale {

enum class PacketSortOrder { receiving, generationTime, sequenceCount };

namespace PacketSortOrders {

// receiving, generationTime, sequenceCount.
const std::vector<PacketSortOrder>& allCases();
// "Receiving", "Generation Time", "Sequence Count".
std::string_view label(PacketSortOrder order);
// Whether `a` comes before `b`: `packetCount`, `packetGenerationTime` or `sequenceCount`, ascending.
bool precedes(PacketSortOrder order, const DataPacket& a, const DataPacket& b);
// Sorts in place by the order's key; packets of equal keys keep their order.
void sort(std::vector<DataPacket>& packets, PacketSortOrder order);

} // namespace PacketSortOrders

} // namespace Corvale
