/*
 * Sorts gathered packets into one of three forms of event. The constructor first narrows every
 * packet to the Tavo type, then takes the version from the first one and tests completeness.
 * Complete events keep their packets or, for the two oldest versions, have their bytes joined in
 * fragment order; incomplete ones keep whatever packets arrived. The later extraction depends on
 * which of packets and rawData was filled here.
 */
#include "Shardmill/event/TavoEvent.hpp"

#include <algorithm>

#include "Shardmill/packet/EventPacket+Completeness.hpp"

namespace Shardmill {

TavoEvent::TavoEvent(std::span<const PacketPointer> given, int64_t eventCount_, EventReportHandler reportHandler_)
    : eventCount(eventCount_), reportHandler(std::move(reportHandler_)) {
    std::vector<std::shared_ptr<const TavoEventPacket>> all;
    all.reserve(given.size());
    for (const auto& packet : given) {
        auto science = std::dynamic_pointer_cast<const TavoEventPacket>(packet);
        // A single foreign packet, or a null one, rejects the whole event.
        if (!science) throw ShardmillError::wrongDataType(InstrumentType::tavo, "Packets must be of TavoEventPacket type");
        all.push_back(std::move(science));
    }
    // This must come before the version is read, since front() needs at least one packet.
    if (all.empty()) throw ShardmillError::missingEventMetaData();

    fswVersion = all.front()->metaData().fswVersion;
    if (fswVersion == TavoFSW::version7)
        throw ShardmillError::unsupportedFSW(InstrumentType::tavo, "Version 7 not implemented yet");

    // These pointers are borrowed; the shared pointers in the list above keep the packets alive
    // during the completeness test.
    std::vector<const EventPacket*> eventPackets;
    eventPackets.reserve(all.size());
    for (const auto& packet : all) eventPackets.push_back(packet.get());
    isComplete = isCompleteEvent(eventPackets);

    const bool joined = fswVersion == TavoFSW::version1 || fswVersion == TavoFSW::version2;
    // The search reads the list by reference, so it has to run before the list is moved into
    // packets.
    auto firstHeaderPacket = [&]() -> const TavoEventPacket* {
        for (const auto& packet : all)
            if (packet->metaData().dataType == TavoSciDataType::header) return packet.get();
        return nullptr;
    };

    if (isComplete && !joined) {
        packetEventNumber = all.front()->eventNumber();
        aid = all.front()->metaData().aid;
        const TavoEventPacket* headerPacket = firstHeaderPacket();
        if (!headerPacket || !headerPacket->header()) throw ShardmillError::missingEventHeader(InstrumentType::tavo);
        header = *headerPacket->header();
        // The list is moved last, after the number, the AID and the header have been taken from
        // it.
        packets = std::move(all);
    } else if (isComplete) {
        // In the joined versions the header is looked for in the fragment at offset 0, wherever it
        // stands in the list.
        const auto first = std::find_if(all.begin(), all.end(), [](const auto& p) { return p->fragmentOffset() == 0; });
        if (first == all.end() || !(*first)->header()) throw ShardmillError::missingEventHeader(InstrumentType::tavo);
        header = *(*first)->header();
        packetEventNumber = (*first)->eventNumber();
        aid = (*first)->metaData().aid;
        // Offsets 400, 0, 200 become 0, 200, 400, and equal offsets keep their given order.
        // Sorting changes what the iterator found above points to, so header, number and AID are
        // read before it.
        std::stable_sort(all.begin(), all.end(),
                         [](const auto& a, const auto& b) { return a->fragmentOffset() < b->fragmentOffset(); });
        size_t total = 0;
        for (const auto& packet : all) total += packet->eventData().size();
        rawData.reserve(total);
        for (const auto& packet : all) {
            const auto bytes = packet->eventData();
            rawData.insert(rawData.end(), bytes.begin(), bytes.end());
        }
    } else {
        // Version 7 was already refused above, so only 6, 8 and 9 get past this point.
        if (fswVersion != TavoFSW::version6 && fswVersion != TavoFSW::version8 && fswVersion != TavoFSW::version9)
            throw ShardmillError::unsupportedFSW(InstrumentType::tavo, "Incomplete events are only supported for FSW >= 6");
        packetEventNumber = all.front()->eventNumber();
        aid = all.front()->metaData().aid;
        // A missing or unparsed header is no failure here; the event goes on with header unset.
        if (const TavoEventPacket* headerPacket = firstHeaderPacket(); headerPacket && headerPacket->header())
            header = *headerPacket->header();
        packets = std::move(all);
    }
}

double TavoEvent::instrumentTime() const { return header ? header->instrumentTime() : 0.0; }

// Joined events give an empty list, because their packets are not kept.
std::vector<Support::UUID> TavoEvent::packetIDs() const {
    std::vector<Support::UUID> ids;
    ids.reserve(packets.size());
    for (const auto& packet : packets) ids.push_back(packet->uuid());
    return ids;
}

int64_t TavoEvent::expectedSamples(TavoSciDataType channel) const {
    return expectedChannelSamples(header, channel);
}

} // namespace Shardmill
