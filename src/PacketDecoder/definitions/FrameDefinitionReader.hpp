#pragma once
// Reads one named frame definition of a parsed definition file into the
// ordered item list of a packet kind, giving each item its bit position by
// adding up the sizes of the items before it. `item` and `frameCopy` insert the
// items of another frame at their place; items whose name contains the
// family's sync or CRC marker ("TAVO_SYNC", "TAVO_CRC", "RUMA_SYNC",
// "RUMA_CRC") describe the trailer and are left out.

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "PacketDecoder/definitions/DefinitionDocument.hpp"
#include "PacketDecoder/decoding/PacketItem.hpp"

namespace PacketDecoder {

class FrameDefinitionReader {
public:
    FrameDefinitionReader(Shardmill::InstrumentType instrument, const DefinitionDocument& document,
                          const PacketItemTypes& types, std::stop_token stop = {});

    // Appends the frame's items to `items`, continuing at `bitPosition`.
    // Throws `packetXMLError` "XML Indexing error - ..." for a frame that is
    // not defined, "Undefined value type: <type>" for an unknown type, and for
    // a frame that includes itself; `cancellationError` on a stop request.
    void readFrameDef(const std::string& frameName, int64_t& bitPosition, PacketItems& items);
    void readItemDef(const pugi::xml_node& element, int64_t& bitPosition, PacketItems& items);

private:
    Shardmill::InstrumentType instrument_;
    const DefinitionDocument& document_;
    const PacketItemTypes& types_;
    std::stop_token stop_;
    std::vector<std::string> path_; // frames being read, to refuse self-inclusion
};

} // namespace PacketDecoder
