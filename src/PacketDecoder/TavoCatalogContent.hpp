#pragma once
// The summary of one assembled Tavo science catalog as it leaves the catalog
// extractor: identifier, the header values of the on-board processing, the
// flight-software version, every processed event in its published form, the
// event counts and the identifiers of the chunks it was built from. Its coded
// form (40 entries, no "instrument") is the same for the same catalog: the
// processed channels are written in ascending order of their mask bits.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "PacketDecoder/InstrumentCatalogContent.hpp"
#include "PacketDecoder/TavoCatalog.hpp"
#include "Shardmill/processed/TavoProcessedEventContent.hpp"

namespace PacketDecoder {

struct TavoCatalogContent final : InstrumentCatalogContent {
    Shardmill::InstrumentType instrument = Shardmill::InstrumentType::tavo;
    Support::UUID uuid = Support::UUID::nil();
    int64_t aid = 0;
    int64_t numberOfCatalogItems = 0;
    int64_t blockCount = 0;
    std::set<Shardmill::TavoSciDataType> processedChannels;
    int64_t tofPeakWidth = 0;
    int64_t tofPeakMin = 0;
    int64_t tofSamplesForMean = 0;
    int64_t csaSamplesForMean = 0;
    int64_t tofSkipBlocksForMean = 0;
    int64_t csaSkipBlocksForMean = 0;
    int64_t minTofSampleNumberForClipping = 0;
    int64_t minCSASampleNumberForClipping = 0;
    int64_t minTofPretriggerBlocks = 0;
    int64_t minTofPosttriggerBlocks = 0;
    int64_t minCsaPretriggerBlocks = 0;
    int64_t minCsaPosttriggerBlocks = 0;
    int64_t minTofMaxAmplitudeOffset = 0;
    int64_t minCsaMaxAmplitudeOffset = 0;
    Shardmill::TavoFSW fswVersion = Shardmill::TavoFSW::version8;
    int64_t fpgaVersion = 0;
    int64_t noiseCategory = 0;
    int64_t firstEventNumber = 0;
    int64_t firstEventSeconds = 0;
    int64_t firstEventTicks = 0;
    int64_t lastEventNumber = 0;
    int64_t lastEventSeconds = 0;
    int64_t lastEventSubseconds = 0;
    int64_t overflowEventNumber = 0;
    int64_t overflowEventSeconds = 0;
    int64_t overflowEventSubseconds = 0;
    int64_t outOfOrderEventNumber = 0;
    int64_t outOfOrderEventSeconds = 0;
    int64_t outOfOrderEventSubseconds = 0;
    std::map<int64_t, int64_t> eventsPerCategory;
    std::vector<Shardmill::TavoProcessedEventContent> events;
    int64_t numberOfEvents = 0;
    int64_t numberOfNoiseEvents = 0;
    int64_t numberOfProcessedEvents = 0;
    std::vector<Support::UUID> packetIDs;

    TavoCatalogContent() = default;
    // The summary of a catalog; never fails.
    explicit TavoCatalogContent(const TavoCatalog& catalog);

    // The coding keys, one per field in field order ("instrument" first).
    static const std::array<std::string_view, 41>& codingKeys();
    static std::optional<std::string_view> codingKey(std::string_view text);

    Shardmill::InstrumentType instrumentType() const override { return instrument; }
    // Writes every field but `instrument` under its key, in field order;
    // the encoder's errors pass through.
    void encode(Support::Encoder& encoder) const override;
};

} // namespace PacketDecoder
