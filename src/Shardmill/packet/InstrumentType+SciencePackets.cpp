#include "Shardmill/packet/InstrumentType+SciencePackets.hpp"

#include "Shardmill/qor/QORPacket.hpp"
#include "Shardmill/ruma/RumaPacket.hpp"
#include "Shardmill/tavo/TAVOPacket.hpp"

namespace Shardmill {

namespace {

bool isScience(InstrumentType instrument, const Packet& packet) {
    if (packet.instrumentType() != instrument) return false;
    switch (instrument) {
    case InstrumentType::tavo:
        if (const auto* tavo = dynamic_cast<const TAVOPacket*>(&packet))
            return tavo->packetType() == TavoPacketType::sciData || tavo->packetType() == TavoPacketType::sciFetch;
        return false;
    case InstrumentType::ruma:
        if (const auto* ruma = dynamic_cast<const RumaPacket*>(&packet))
            return ruma->packetType() == RumaPacketType::sciData;
        return false;
    case InstrumentType::qor:
        if (const auto* qor = dynamic_cast<const QORPacket*>(&packet)) {
            switch (qor->packetType()) {
            case QORPacketType::science:
            case QORPacketType::science2:
            case QORPacketType::science3:
            case QORPacketType::science4:
            case QORPacketType::sci2hk: return true;
            default: return false;
            }
        }
        return false;
    case InstrumentType::hek:
    case InstrumentType::unknown: return false;
    }
    return false;
}

} // namespace

std::vector<PacketPointer> sciencePackets(InstrumentType instrument, std::span<const PacketPointer> packets) {
    std::vector<PacketPointer> science;
    for (const auto& packet : packets)
        if (packet && isScience(instrument, *packet)) science.push_back(packet);
    return science;
}

} // namespace Shardmill
