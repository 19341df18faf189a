#include "Shardmill/packet/SciDataType+Packets.hpp"

#include "Shardmill/packet/InstrumentType+SciencePackets.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "Shardmill/tavo/TavoEventPacket.hpp"

namespace Shardmill::SciDataTypes {

std::vector<PacketPointer> packets(SciDataType type, std::span<const PacketPointer> given, InstrumentType instrument) {
    const auto code = dataTypeCode(type, instrument);
    if (!code) return {};
    std::vector<PacketPointer> kept;
    for (const auto& packet : sciencePackets(instrument, given)) {
        const EventPacket* event = nullptr;
        if (instrument == InstrumentType::tavo)
            event = dynamic_cast<const TavoEventPacket*>(packet.get());
        else if (instrument == InstrumentType::ruma)
            event = dynamic_cast<const RumaSciDataPacket*>(packet.get());
        if (event && event->dataTypeValue() == *code) kept.push_back(packet);
    }
    return kept;
}

} // namespace Shardmill::SciDataTypes
