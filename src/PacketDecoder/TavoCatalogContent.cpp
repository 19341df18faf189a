/*
 * Flattens an assembled Tavo catalog into a plain summary and writes that summary out under fixed
 * text keys. The constructor copies the header values, converts the events and derives the counts
 * once; encode() later writes the stored fields without looking at the catalog again. The key
 * names stand both in codingKeys() and in encode(), so a new or renamed field has to be changed in
 * both places as well as in the constructor.
 */
#include "PacketDecoder/TavoCatalogContent.hpp"

#include <algorithm>

#include "Support/core/Coding.hpp"

namespace PacketDecoder {

// Takes copies of what it needs, so the summary does not refer to the catalog's header afterwards.
// Most values come from the header, but the identifier and the flight-software version are read
// from the catalog itself.
TavoCatalogContent::TavoCatalogContent(const TavoCatalog& catalog) {
    const auto& h = catalog.header;
    uuid = catalog.uuid;
    aid = h.aid;
    numberOfCatalogItems = h.numberOfCatalogItems;
    blockCount = h.blockCount;
    processedChannels = h.processedChannels;
    tofPeakWidth = h.tofPeakWidth;
    tofPeakMin = h.tofPeakMin;
    tofSamplesForMean = h.tofSamplesForMean;
    csaSamplesForMean = h.csaSamplesForMean;
    tofSkipBlocksForMean = h.tofSkipBlocksForMean;
    csaSkipBlocksForMean = h.csaSkipBlocksForMean;
    minTofSampleNumberForClipping = h.minTofSampleNumberForClipping;
    minCSASampleNumberForClipping = h.minCSASampleNumberForClipping;
    minTofPretriggerBlocks = h.minTofPretriggerBlocks;
    minTofPosttriggerBlocks = h.minTofPosttriggerBlocks;
    minCsaPretriggerBlocks = h.minCsaPretriggerBlocks;
    minCsaPosttriggerBlocks = h.minCsaPosttriggerBlocks;
    minTofMaxAmplitudeOffset = h.minTofMaxAmplitudeOffset;
    minCsaMaxAmplitudeOffset = h.minCsaMaxAmplitudeOffset;
    fswVersion = catalog.fswVersion;
    fpgaVersion = h.fpgaVersion;
    noiseCategory = h.noiseCategory;
    firstEventNumber = h.firstEventNumber;
    firstEventSeconds = h.firstEventSeconds;
    // The first event's time has a ticks field, whereas the last, overflow and out-of-order events
    // have subseconds fields; the coding keys keep the same distinction.
    firstEventTicks = h.firstEventTicks;
    lastEventNumber = h.lastEventNumber;
    lastEventSeconds = h.lastEventSeconds;
    lastEventSubseconds = h.lastEventSubseconds;
    overflowEventNumber = h.overflowEventNumber;
    overflowEventSeconds = h.overflowEventSeconds;
    overflowEventSubseconds = h.overflowEventSubseconds;
    outOfOrderEventNumber = h.outOfOrderEventNumber;
    outOfOrderEventSeconds = h.outOfOrderEventSeconds;
    outOfOrderEventSubseconds = h.outOfOrderEventSubseconds;
    eventsPerCategory = h.eventsPerCategory;
    // One published event is made for each catalog event, in the same order, so an index means the
    // same event in both lists.
    events.reserve(catalog.events.size());
    for (const auto& event : catalog.events)
        events.emplace_back(event);
    // Counts the events really held, independently of the header's numberOfCatalogItems, which is
    // kept as its own field.
    numberOfEvents = int64_t(catalog.events.size());
    // An event counts as noise when it has no fullEvent: five events of which two lack it give 2
    // here and 5 in numberOfEvents.
    numberOfNoiseEvents = std::ranges::count_if(catalog.events, [](const auto& event) { return !event.fullEvent; });
    numberOfProcessedEvents = catalog.numberOfProcessedEvents();
    // The identifiers follow the order of the catalog's packets. The pointers are dereferenced
    // untested, so the catalog must hold no null packet.
    packetIDs.reserve(catalog.packets.size());
    for (const auto& packet : catalog.packets)
        packetIDs.push_back(packet->uuid());
}

// The array is static, so the reference and the views in it stay valid for the whole run. The size
// is part of the return type: an extra key fails to compile until 41 is raised here and in the
// header, but a removed key would still compile and leave an empty view at the end.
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

// Finds a key by exact, case-sensitive comparison and returns the stored view rather than the
// argument, so the result outlives the caller's text. "instrument" is found too, although encode()
// does not write it.
std::optional<std::string_view> TavoCatalogContent::codingKey(std::string_view text) {
    for (const auto key : codingKeys())
        if (key == text) return key;
    return std::nullopt;
}

void TavoCatalogContent::encode(Support::Encoder& encoder) const {
    // The channels as their mask bits, lowest bit first, so that one catalog
    // always gives one text.
    std::vector<int64_t> channels;
    channels.reserve(processedChannels.size());
    for (const auto channel : processedChannels)
        channels.push_back(Support::rawValue(channel));
    // Sorting the numbers makes the written order independent of how the set orders its
    // enumerators; raw values 4 and 1 are written as 1, 4.
    std::ranges::sort(channels);

    auto c = encoder.keyedContainer();
    // One entry for each encode call below, which is one less than codingKeys() because instrument
    // is left out.
    c.reserve(40);
    c.encode("uuid", uuid);
    c.encode("aid", aid);
    c.encode("numberOfCatalogItems", numberOfCatalogItems);
    c.encode("blockCount", blockCount);
    c.encode("processedChannels", channels);
    c.encode("tofPeakWidth", tofPeakWidth);
    c.encode("tofPeakMin", tofPeakMin);
    c.encode("tofSamplesForMean", tofSamplesForMean);
    c.encode("csaSamplesForMean", csaSamplesForMean);
    c.encode("tofSkipBlocksForMean", tofSkipBlocksForMean);
    c.encode("csaSkipBlocksForMean", csaSkipBlocksForMean);
    c.encode("minTofSampleNumberForClipping", minTofSampleNumberForClipping);
    // CSA is in capitals in this key, unlike in the minCsa keys below; the spelling must match
    // codingKeys() exactly.
    c.encode("minCSASampleNumberForClipping", minCSASampleNumberForClipping);
    c.encode("minTofPretriggerBlocks", minTofPretriggerBlocks);
    c.encode("minTofPosttriggerBlocks", minTofPosttriggerBlocks);
    c.encode("minCsaPretriggerBlocks", minCsaPretriggerBlocks);
    c.encode("minCsaPosttriggerBlocks", minCsaPosttriggerBlocks);
    c.encode("minTofMaxAmplitudeOffset", minTofMaxAmplitudeOffset);
    c.encode("minCsaMaxAmplitudeOffset", minCsaMaxAmplitudeOffset);
    c.encode("fswVersion", fswVersion);
    c.encode("fpgaVersion", fpgaVersion);
    c.encode("noiseCategory", noiseCategory);
    c.encode("firstEventNumber", firstEventNumber);
    c.encode("firstEventSeconds", firstEventSeconds);
    c.encode("firstEventTicks", firstEventTicks);
    c.encode("lastEventNumber", lastEventNumber);
    c.encode("lastEventSeconds", lastEventSeconds);
    c.encode("lastEventSubseconds", lastEventSubseconds);
    c.encode("overflowEventNumber", overflowEventNumber);
    c.encode("overflowEventSeconds", overflowEventSeconds);
    c.encode("overflowEventSubseconds", overflowEventSubseconds);
    c.encode("outOfOrderEventNumber", outOfOrderEventNumber);
    c.encode("outOfOrderEventSeconds", outOfOrderEventSeconds);
    c.encode("outOfOrderEventSubseconds", outOfOrderEventSubseconds);
    c.encode("eventsPerCategory", eventsPerCategory);
    c.encode("events", events);
    // The counts are written as stored, not recounted, so code that changes events after
    // construction must also update them.
    c.encode("numberOfEvents", numberOfEvents);
    c.encode("numberOfNoiseEvents", numberOfNoiseEvents);
    c.encode("numberOfProcessedEvents", numberOfProcessedEvents);
    c.encode("packetIDs", packetIDs);
}

} // namespace PacketDecoder
