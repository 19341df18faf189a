#pragma once
// One row of a packet viewer's content table: a decoded item of the shown
// packet. Its "Name" column is the element's name as decoded.

#include <string>

#include "PacketDecoder/decoding/PacketDataElement.hpp"
#include "Support/core/values/UUID.hpp"

namespace Corvale {

struct PacketDataItem {
    Support::UUID id;
    PacketDecoder::PacketDataElement packetDataElement;

    std::string name() const { return packetDataElement.name; }
};

} // namespace Corvale
