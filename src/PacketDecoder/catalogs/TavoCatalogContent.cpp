/*
 * Copies an assembled catalog into a self-contained summary and writes that summary as a keyed
 * container. The constructor takes over the header values, converts each event to its published
 * form and counts the events; `encode` then writes the fields, leaving the header part to the two
 * encoding methods of the base. The key list and the order of the `encode` calls are kept by hand,
 * so a new field has to be added to both.
 */
#include "PacketDecoder/catalogs/TavoCatalogContent.hpp"

#include <algorithm>

#include "Support/core/coding/Coding.hpp"

namespace PacketDecoder {

TavoCatalogContent::TavoCatalogContent(const TavoCatalog& catalog) {
    // Assigns the base part only: the header's own `id` and its two instrument times are left
    // behind.
    static_cast<TavoCatalogHeaderValues&>(*this) = catalog.header;
    uuid = catalog.uuid;
    fswVersion = catalog.fswVersion;
    events.reserve(catalog.events.size());
    for (const auto& event : catalog.events)
        events.emplace_back(event);
    numberOfEvents = int64_t(catalog.events.size());
    // Each event is either full or noise, so this and the processed count add up to
    // `numberOfEvents`: 10 events with 7 full ones give 3 and 7.
    numberOfNoiseEvents = std::ranges::count_if(catalog.events, [](const auto& event) { return !event.fullEvent; });
    numberOfProcessedEvents = catalog.numberOfProcessedEvents();
    packetIDs.reserve(catalog.packets.size());
    // In arrival order and with the header chunk, so the positions do not correspond to those in
    // `events`.
    for (const auto& packet : catalog.packets)
        packetIDs.push_back(packet->uuid());
}

const std::array<std::string_view, 41>& TavoCatalogContent::codingKeys() {
    static constexpr std::array<std::string_view, 41> keys{
        "instrument",
        "uuid",
        "aid",
        "numberOfCatalogItems",
        "blockCount",
        "processedChannels",
        "tofPeakWidth",
        "tofPeakMin",
        "tofSamplesForMean",
        "csaSamplesForMean",
        "tofSkipBlocksForMean",
        "csaSkipBlocksForMean",
        "minTofSampleNumberForClipping",
        "minCSASampleNumberForClipping",
        "minTofPretriggerBlocks",
        "minTofPosttriggerBlocks",
        "minCsaPretriggerBlocks",
        "minCsaPosttriggerBlocks",
        "minTofMaxAmplitudeOffset",
        "minCsaMaxAmplitudeOffset",
        "fswVersion",
        "fpgaVersion",
        "noiseCategory",
        "firstEventNumber",
        "firstEventSeconds",
        "firstEventTicks",
        "lastEventNumber",
        "lastEventSeconds",
        "lastEventSubseconds",
        "overflowEventNumber",
        "overflowEventSeconds",
        "overflowEventSubseconds",
        "outOfOrderEventNumber",
        "outOfOrderEventSeconds",
        "outOfOrderEventSubseconds",
        "eventsPerCategory",
        "events",
        "numberOfEvents",
        "numberOfNoiseEvents",
        "numberOfProcessedEvents",
        "packetIDs",
    };
    return keys;
}

// The result views the static key, not `text`, so it stays valid after the caller's text is gone.
// The match is exact, case included.
std::optional<std::string_view> TavoCatalogContent::codingKey(std::string_view text) {
    for (const auto key : codingKeys())
        if (key == text) return key;
    return std::nullopt;
}

void TavoCatalogContent::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    // 1 for the identifier, 18 from `encodeProcessing`, 1 for the software version, 15 from
    // `encodeEventMarkers` and 5 below.
    c.reserve(40);
    c.encode("uuid", uuid);
    encodeProcessing(c);
    c.encode("fswVersion", fswVersion);
    encodeEventMarkers(c);
    c.encode("events", events);
    c.encode("numberOfEvents", numberOfEvents);
    c.encode("numberOfNoiseEvents", numberOfNoiseEvents);
    c.encode("numberOfProcessedEvents", numberOfProcessedEvents);
    c.encode("packetIDs", packetIDs);
}

} // namespace PacketDecoder
