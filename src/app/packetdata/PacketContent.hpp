#pragma once
// The field rows of one shown packet: decoded through the document's packet
// descriptions, narrowed by the field table's search text and ordered by its
// columns. The packet content model runs the decode on a worker; the rest
// runs where its rows live.
//
//   auto rows = PacketContent::unpack(*packet, *resources);   // throws the decoder's error
//   PacketContent::sortRows(rows, {{PacketContent::Column::name, false}});

#include <memory>
#include <string>
#include <vector>

#include "app/models/PacketDataItem.hpp"

namespace Shardmill {
class Packet;
}

namespace Corvale {

class Resources;

namespace PacketContent {

// The columns the field table sorts by.
enum class Column { name, value, rawValue, bitPosition, bitNumber, size };

struct Comparator {
    Column column = Column::bitPosition;
    bool ascending = true;
    friend bool operator==(const Comparator&, const Comparator&) = default;
};

// The rows of a packet, in the decoder's order, each with a new id. A
// packet of a family the descriptions do not decode (Qor) or of a kind
// without an entry gives none; a decoding error is thrown as it came.
std::vector<PacketDataItem> unpack(const Shardmill::Packet& packet, const Resources& resources);

// The positions of the rows whose name holds `filter` (case-sensitive), in
// order; every row for an empty filter.
std::vector<size_t> filtered(const std::vector<PacketDataItem>& rows, const std::string& filter);

// Sorts by the first comparator, then the next among equals, and so on;
// equal rows keep their order. Texts compare bytewise; the raw value
// compares by value.
void sortRows(std::vector<PacketDataItem>& rows, const std::vector<Comparator>& order);

} // namespace PacketContent
} // namespace Corvale
