#include "Shardmill/packet/InstrumentType+SciencePackets.hpp"

#include "Shardmill/packet/EventPacket.hpp"

namespace Shardmill {

std::vector<PacketPointer> sciencePackets(InstrumentType instrument, std::span<const PacketPointer> packets) {
    // The records of the science kinds, and only they, are pieces of events.
    std::vector<PacketPointer> science;
    for (const auto& packet : packets)
        if (packet && packet->instrumentType() == instrument && dynamic_cast<const EventPacket*>(packet.get()))
            science.push_back(packet);
    return science;
}

} // namespace Shardmill
