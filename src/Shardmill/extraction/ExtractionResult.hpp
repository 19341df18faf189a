#pragma once
// What the extractor front ends hand back from one telemetry file: its typed
// packets in reading order, the event contents in the order the event stage
// emitted them, the warnings of the read (a packet cut off at the end of the
// file, an SFDU record without exactly one packet, ...), the notices of the
// way to the first packet (the skipped head, the move to the packet start),
// and, when the read failed, the packet it failed on.

#include <optional>
#include <string>
#include <vector>

#include "Shardmill/event/InstrumentEventContent.hpp"
#include "Shardmill/extraction/PacketPosition.hpp"
#include "Shardmill/packet/Packet.hpp"

namespace Shardmill {

struct ExtractionResult {
    std::vector<PacketPointer> packets;
    std::vector<InstrumentEventContentPointer> events;
    std::vector<std::string> warnings;
    std::vector<std::string> notices;
    std::optional<PacketPosition> failedAt;
};

} // namespace Shardmill
