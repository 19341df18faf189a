#pragma once
// One item of a frame definition: a named bit field of a packet's data bytes
// (bit 0 is the most significant bit of the first byte) with its type, an
// optional display alias, description and unit, and for array items the
// number of consecutive elements. Decoding turns it into a `PacketDataElement`.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "PacketDecoder/decoding/PacketDataElement.hpp"
#include "PacketDecoder/decoding/PacketItemConverter.hpp"
#include "PacketDecoder/decoding/PacketItemState.hpp"
#include "PacketDecoder/decoding/PacketItemType.hpp"
#include "PacketDecoder/decoding/RevisedContainer.hpp"
#include "Shardmill/base/InstrumentType.hpp"

namespace PacketDecoder {

struct PacketItem {
    Shardmill::InstrumentType instrument = Shardmill::InstrumentType::unknown;
    std::string name;
    std::string type;
    std::optional<std::string> alias;
    std::optional<std::string> itemDescription;
    std::optional<std::string> unit;
    int64_t bitPosition = 0;
    int64_t size = 0;
    int64_t numberOfElements = 1;

    friend bool operator==(const PacketItem&, const PacketItem&) = default;

    // Decodes the item from the packet's data bytes. An undefined type or an
    // item beyond the data gives an error element (and is logged); an element
    // wider than five bytes throws `wrongDataType`, a converter's range
    // failure `outsideOfRange`.
    PacketDataElement extract(std::span<const uint8_t> data, const PacketItemTypes& types,
                              const PacketItemStates& states, const PacketItemConverters& converters) const;
    // The error element for a message, logged at error level.
    PacketDataElement error(const std::string& message) const;
    // The same element, not logged.
    PacketDataElement errorElement(const std::string& message) const;

    // "<name>: <type> start: (<byte>.<bit>) size: <size>"
    std::string description() const;

    // The first item named `name`; failing that, the first whose alias is `name`.
    static const PacketItem* first(const std::string& name, const std::vector<PacketItem>& items);
};

// A frame's items in frame order.
using PacketItems = RevisedContainer<std::vector<PacketItem>>;

} // namespace PacketDecoder
