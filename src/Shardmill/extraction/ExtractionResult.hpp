#pragma once
// What the extractor front ends hand back from one telemetry file: its typed
// packets in reading order, the event contents in the order the event stage
// emitted them, and the warnings of the read (a packet cut off at the end of
// the file, an SFDU record without exactly one packet, ...).

#include <string>
#include <vector>

#include "Shardmill/event/InstrumentEventContent.hpp"
#include "Shardmill/packet/Packet.hpp"

namespace Shardmill {

struct ExtractionResult {
    std::vector<PacketPointer> packets;
    std::vector<InstrumentEventContentPointer> events;
    std::vector<std::string> warnings;
};

} // namespace Shardmill
