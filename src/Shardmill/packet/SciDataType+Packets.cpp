/*
 * Narrows the packets to the instrument's science packets, then keeps those whose own data-type
 * value equals the code `dataTypeCode` gives.
 */
#include "Shardmill/packet/SciDataType+Packets.hpp"

#include "Shardmill/packet/InstrumentType+SciencePackets.hpp"
#include "Shardmill/packet/EventPacket.hpp"

namespace Shardmill::SciDataTypes {

std::vector<PacketPointer> packets(SciDataType type, std::span<const PacketPointer> given, InstrumentType instrument) {
    const auto code = dataTypeCode(type, instrument);
    if (!code) return {};
    std::vector<PacketPointer> kept;
    for (const auto& packet : sciencePackets(instrument, given)) {
        // The cast gives null for a packet of another class, which is then skipped.
        const auto* event = dynamic_cast<const EventPacket*>(packet.get());
        if (event && event->dataTypeValue() == *code) kept.push_back(packet);
    }
    return kept;
}

} // namespace Shardmill::SciDataTypes
