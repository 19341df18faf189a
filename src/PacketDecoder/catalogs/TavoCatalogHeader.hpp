#pragma once
// The decoded header of a Tavo science catalog: identifier number, event and
// block counts, first/last/overflow/out-of-order event markers (raw clock
// counts), the thresholds of the on-board processing, the processed science
// channels and the number of events per category. Read from the catalog's
// header chunk through the catalog-header frame of the science packet
// definitions, by item name, with no engineering conversion.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "PacketDecoder/decoding/FrameDecoder.hpp"
#include "PacketDecoder/decoding/PacketDataElement.hpp"
#include "PacketDecoder/decoding/PacketItem.hpp"
#include "PacketDecoder/catalogs/TavoCatalogHeaderItems.hpp"
#include "Shardmill/packet/CatalogPacket.hpp"
#include "Shardmill/tavo/science/TavoSciDataType.hpp"
#include "Support/core/values/UUID.hpp"

namespace Support {
class KeyedEncodingContainer;
}

namespace PacketDecoder {

// The values of a catalog header that its summary (`TavoCatalogContent`)
// carries on: identifier number, event and block counts, the thresholds of the
// on-board processing, the processed channels, the event markers and the
// number of events per category.
struct TavoCatalogHeaderValues {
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

    friend bool operator==(const TavoCatalogHeaderValues&, const TavoCatalogHeaderValues&) = default;

    // The keyed form of the values from "aid" to "minCsaMaxAmplitudeOffset"
    // (the processed channels as their mask bits, lowest first, so that one
    // catalog always gives one text), and from "fpgaVersion" to "eventsPerCategory".
    void encodeProcessing(Support::KeyedEncodingContainer& container) const;
    void encodeEventMarkers(Support::KeyedEncodingContainer& container) const;
};

struct TavoCatalogHeader : TavoCatalogHeaderValues {
    Support::UUID id = Support::UUID::nil();
    int64_t firstEventInstrumentTimeSeconds = 0;
    int64_t lastEventInstrumentTimeSeconds = 0;

    TavoCatalogHeader() = default;

    // Parses the header chunk (chunk number 0) of a catalog's packets, found
    // wherever it lies in the list, through the frame `items`, with the item
    // types and states and no converters. Throws `missingCatalogPacket`
    // "Missing header packet" when the list holds no Tavo header chunk,
    // `invalidCatalogHeader` "Missing header entry <name>" when the frame
    // gives no element for a value (the per-category counts first, by item
    // name, then the single values, by case name), `invalidCatalogHeader`
    // when the processed-channel value is not an 8-bit mask, and the item
    // decoder's own errors. The identifier `id` is new for every parse.
    TavoCatalogHeader(std::span<const std::shared_ptr<const Shardmill::CatalogPacket>> packets,
                      const PacketItems& items, const PacketItemTypes& types, const PacketItemStates& states);
    // The same through the header frame the caller keeps (see `frame`).
    TavoCatalogHeader(std::span<const std::shared_ptr<const Shardmill::CatalogPacket>> packets,
                      const FrameDecoder& frame);

    // The compiled header frame of `items` with the item types and states and no converters.
    static FrameDecoder frame(const PacketItems& items, const PacketItemTypes& types, const PacketItemStates& states);

    // The raw value of the first element named like the case's item; throws
    // `invalidCatalogHeader` "Missing header entry <case name>".
    static int64_t value(TavoCatalogHeaderItems item, std::span<const PacketDataElement> elements);
    // The integers of the first element named `name` (its value texts read
    // as optionally signed decimals, unreadable texts skipped); throws
    // `invalidCatalogHeader` "Missing header entry <name>".
    static std::vector<int64_t> counts(const std::string& name, std::span<const PacketDataElement> elements);

    // Equal in every field but the identifier.
    bool sameValues(const TavoCatalogHeader& other) const;
};

} // namespace PacketDecoder
