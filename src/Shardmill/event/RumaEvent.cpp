/*
 * Checks and takes over the packets of one Ruma event, then answers questions about its identity
 * and timing from them. The constructor tests completeness first, then the packet type, then looks
 * for the header, and throws at the first failure. An event that gets through therefore has at
 * least one packet and a header.
 */
#include "Shardmill/event/RumaEvent.hpp"

#include "Shardmill/packet/EventPacket+Completeness.hpp"

namespace Shardmill {

RumaEvent::RumaEvent(std::span<const PacketPointer> given, int64_t eventCount_, EventReportHandler reportHandler_)
    : eventCount(eventCount_), reportHandler(std::move(reportHandler_)) {
    std::vector<const EventPacket*> eventPackets;
    eventPackets.reserve(given.size());
    // A packet of another kind becomes a null entry, so the list handed to the completeness check
    // still has one entry per given packet.
    for (const auto& packet : given) eventPackets.push_back(dynamic_cast<const EventPacket*>(packet.get()));
    if (!isCompleteEvent(eventPackets)) throw ShardmillError::wrongEventDataLength(InstrumentType::ruma);

    packets.reserve(given.size());
    for (const auto& packet : given) {
        auto science = std::dynamic_pointer_cast<const RumaSciDataPacket>(packet);
        if (!science) throw ShardmillError::wrongEventDataLength(InstrumentType::ruma);
        packets.push_back(std::move(science));
    }
    // `front()` below needs at least one packet.
    if (packets.empty()) throw ShardmillError::wrongEventDataLength(InstrumentType::ruma);

    aid = packets.front()->metaData().aid;
    packetEventNumber = packets.front()->eventNumber();
    for (const auto& packet : packets) {
        if (packet->metaData().dataType != RumaSciDataType::header) continue;
        // Only the first header packet counts: if it carries no decoded header, later ones are not
        // tried and the constructor throws.
        if (packet->header() == nullptr) break;
        header = *packet->header();
        break;
    }
    if (!header) throw ShardmillError::missingEventHeader(InstrumentType::ruma);
}

double RumaEvent::instrumentTime() const { return header ? header->instrumentTime() : 0.0; }

std::vector<Support::UUID> RumaEvent::packetIDs() const {
    std::vector<Support::UUID> ids;
    ids.reserve(packets.size());
    for (const auto& packet : packets) ids.push_back(packet->uuid());
    return ids;
}

InstrumentValue::InstrumentValue RumaEvent::aidValue() const { return aidInstrumentValue(aid); }

int64_t RumaEvent::expectedSamples(RumaSciDataType channel) const {
    return expectedChannelSamples(header, channel);
}

} // namespace Shardmill
