/*
 * Finds the header chunk among a catalog's packets, has the frame decoder split its data into
 * named elements, and fills the header fields by looking each element up by name. Single values
 * come from an element's raw value, the per-category counts from its array of texts. A missing or
 * unreadable element ends the parse with an exception, so a header that was constructed from
 * packets has had each of its items found. The second half writes the values into a keyed
 * container in two runs, between which the catalog summary places its own software version.
 */
#include "PacketDecoder/catalogs/TavoCatalogHeader.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/decoding/FrameDecoder.hpp"
#include "Shardmill/tavo/science/TavoSciCatalogPacket.hpp"
#include "Support/core/coding/Coding.hpp"

namespace PacketDecoder {

namespace {

using Item = TavoCatalogHeaderItems;

// Builds the error without throwing it; the callers throw, each with the name it wants shown.
PacketDecoderError missingEntry(std::string_view name) {
    return PacketDecoderError(PacketDecoderError::Case::invalidCatalogHeader, std::nullopt,
                              fmt::format("Missing header entry {}", name));
}

// The first element of that name. An element the item decoder could not read
// (an item beyond the chunk's data) is no header value: it is refused rather
// than read as -1.
const PacketDataElement* element(std::string_view itemName, std::string_view entry,
                                 std::span<const PacketDataElement> elements) {
    for (const auto& e : elements) {
        if (e.name != itemName) continue;
        // The first match decides: an unreadable element throws even if a later one of the same
        // name could be read. `entry` serves the message only, while `itemName` does the matching.
        if (e.isError())
            throw PacketDecoderError(PacketDecoderError::Case::invalidCatalogHeader, std::nullopt,
                                     fmt::format("Unreadable header entry {}: {}", entry, e.descript.value_or("")));
        return &e;
    }
    // Absence is left to the caller, which turns null into the missing-entry error.
    return nullptr;
}

// A decimal with one optional leading sign, within 64 bits.
std::optional<int64_t> signedDecimal(std::string_view text) {
    // The sign is taken off by hand because `std::from_chars` accepts no plus sign, and no minus
    // sign for an unsigned type.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Refuses an empty text, a lone sign and a second sign as in "+-5".
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // The whole text has to be used up, so "12a" is refused, as is a magnitude beyond 64 unsigned
    // bits.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // 2^63, one more than the largest int64_t: "9223372036854775807" is accepted,
    // "9223372036854775808" only with a minus sign.
    constexpr uint64_t limit = uint64_t{1} << 63;
    if (negative) {
        if (magnitude > limit) return std::nullopt;
        // The lowest value is returned directly, since its magnitude has no positive int64_t
        // counterpart that could be negated.
        return magnitude == limit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
    }
    if (magnitude >= limit) return std::nullopt;
    return static_cast<int64_t>(magnitude);
}

// The catalog's header chunk: the first Tavo catalog chunk numbered 0,
// wherever the chunks' arrival put it.
const Shardmill::TavoSciCatalogPacket*
headerChunk(std::span<const std::shared_ptr<const Shardmill::CatalogPacket>> packets) {
    for (const auto& packet : packets) {
        // Null pointers and other packet types fail the cast and are passed over. The returned
        // pointer is borrowed and lasts only as long as the packet in the list.
        const auto* chunk = dynamic_cast<const Shardmill::TavoSciCatalogPacket*>(packet.get());
        if (chunk && chunk->isFirstChunk()) return chunk;
    }
    return nullptr;
}

} // namespace

// Looks up by the item's frame name but reports by its case name: a frame without "CATHDRAID"
// gives "Missing header entry aid".
int64_t TavoCatalogHeader::value(TavoCatalogHeaderItems item, std::span<const PacketDataElement> elements) {
    const auto* found = element(Support::rawValue(item), Support::text(item), elements);
    if (!found) throw missingEntry(Support::text(item));
    return found->rawValue;
}

// Here one name serves both the lookup and the message. An element with an empty array is no error
// and gives an empty list; only a missing or unreadable element throws.
std::vector<int64_t> TavoCatalogHeader::counts(const std::string& name, std::span<const PacketDataElement> elements) {
    const auto* found = element(name, name, elements);
    if (!found) throw missingEntry(name);
    std::vector<int64_t> values;
    values.reserve(found->array.size());
    for (const auto& text : found->array)
        if (const auto number = signedDecimal(text)) values.push_back(*number);
    return values;
}

FrameDecoder TavoCatalogHeader::frame(const PacketItems& items, const PacketItemTypes& types,
                                      const PacketItemStates& states) {
    // One instance, so that its revision finds the same frame every time.
    static const PacketItemConverters noConverters;
    return FrameDecoder(items, types, states, noConverters);
}

TavoCatalogHeader::TavoCatalogHeader(std::span<const std::shared_ptr<const Shardmill::CatalogPacket>> packets,
                                     const PacketItems& items, const PacketItemTypes& types,
                                     const PacketItemStates& states)
    : TavoCatalogHeader(packets, frame(items, types, states)) {}

TavoCatalogHeader::TavoCatalogHeader(std::span<const std::shared_ptr<const Shardmill::CatalogPacket>> packets,
                                     const FrameDecoder& frame) {
    const auto* chunk = headerChunk(packets);
    if (!chunk)
        throw PacketDecoderError(PacketDecoderError::Case::missingCatalogPacket, std::nullopt, "Missing header packet");

    // The elements are decoded once and searched anew for each value below, so their order in the
    // frame does not matter except among elements of equal name.
    const std::vector<PacketDataElement> elements = frame.elements(chunk->data());

    const auto categoryCounts = counts(std::string(Support::rawValue(Item::categoryCount)), elements);
    // The key is the position in the list, from 0: counts 5, 0 and 12 give {0: 5, 1: 0, 2: 12}. A
    // count of zero keeps its entry.
    for (size_t i = 0; i < categoryCounts.size(); ++i)
        eventsPerCategory.emplace(int64_t(i), categoryCounts[i]);

    // The order of these reads decides which entry is named when several are missing, because the
    // first failure ends the parse.
    aid = value(Item::aid, elements);
    numberOfCatalogItems = value(Item::numberOfCatalogItems, elements);
    blockCount = value(Item::blockCount, elements);
    firstEventInstrumentTimeSeconds = value(Item::firstEventInstrumentTimeSeconds, elements);
    lastEventInstrumentTimeSeconds = value(Item::lastEventInstrumentTimeSeconds, elements);
    // Held in a local until the range check below, which comes after the last read: a missing
    // entry is therefore reported before a bad mask.
    const int64_t channels = value(Item::processedChannels, elements);
    tofPeakWidth = value(Item::tofPeakWidth, elements);
    tofPeakMin = value(Item::tofPeakMin, elements);
    tofSamplesForMean = value(Item::tofSamplesForMean, elements);
    csaSamplesForMean = value(Item::csaSamplesForMean, elements);
    tofSkipBlocksForMean = value(Item::tofSkipBlocksForMean, elements);
    csaSkipBlocksForMean = value(Item::csaSkipBlocksForMean, elements);
    minTofSampleNumberForClipping = value(Item::minTofSampleNumberForClipping, elements);
    minCSASampleNumberForClipping = value(Item::minCSASampleNumberForClipping, elements);
    minTofPretriggerBlocks = value(Item::minTofPretriggerBlocks, elements);
    minTofPosttriggerBlocks = value(Item::minTofPosttriggerBlocks, elements);
    minCsaPretriggerBlocks = value(Item::minCsaPretriggerBlocks, elements);
    minCsaPosttriggerBlocks = value(Item::minCsaPosttriggerBlocks, elements);
    minTofMaxAmplitudeOffset = value(Item::minTofMaxAmplitudeOffset, elements);
    minCsaMaxAmplitudeOffset = value(Item::minCsaMaxAmplitudeOffset, elements);
    fpgaVersion = value(Item::fpgaVersion, elements);
    noiseCategory = value(Item::noiseCategory, elements);
    firstEventNumber = value(Item::firstEventNumber, elements);
    firstEventSeconds = value(Item::firstEventSeconds, elements);
    firstEventTicks = value(Item::firstEventTicks, elements);
    lastEventNumber = value(Item::lastEventNumber, elements);
    lastEventSeconds = value(Item::lastEventSeconds, elements);
    lastEventSubseconds = value(Item::lastEventSubseconds, elements);
    overflowEventNumber = value(Item::overflowEventNumber, elements);
    overflowEventSeconds = value(Item::overflowEventSeconds, elements);
    overflowEventSubseconds = value(Item::overflowEventSubseconds, elements);
    outOfOrderEventNumber = value(Item::outOfOrderEventNumber, elements);
    outOfOrderEventSeconds = value(Item::outOfOrderEventSeconds, elements);
    outOfOrderEventSubseconds = value(Item::outOfOrderEventSubseconds, elements);

    // 255 passes and 256 is refused. The check has to precede the conversion to channel types,
    // which is given the full 64-bit value.
    if (channels < 0 || channels > 0xFF)
        throw PacketDecoderError(PacketDecoderError::Case::invalidCatalogHeader, std::nullopt,
                                 fmt::format("Processed channels {} is no 8-bit mask", channels));
    processedChannels = Shardmill::TavoSciDataTypes::types(channels);
    // Differs between two parses of the same data, so it cannot be used to recognise a repeated
    // catalog; the catalog derives its `uuid` from the header values for that.
    id = Support::UUID();
}

// The inherited == sees only the base values, even when given two full headers, so the two
// instrument times are compared here in addition.
bool TavoCatalogHeader::sameValues(const TavoCatalogHeader& o) const {
    return static_cast<const TavoCatalogHeaderValues&>(*this) == o &&
           firstEventInstrumentTimeSeconds == o.firstEventInstrumentTimeSeconds &&
           lastEventInstrumentTimeSeconds == o.lastEventInstrumentTimeSeconds;
}

void TavoCatalogHeaderValues::encodeProcessing(Support::KeyedEncodingContainer& c) const {
    std::vector<int64_t> channels;
    channels.reserve(processedChannels.size());
    for (const auto channel : processedChannels)
        channels.push_back(Support::rawValue(channel));
    // The set's own order need not be that of the raw values. Raw values 4, 1 and 64 are written
    // as 1, 4, 64.
    std::ranges::sort(channels);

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
    c.encode("minCSASampleNumberForClipping", minCSASampleNumberForClipping);
    c.encode("minTofPretriggerBlocks", minTofPretriggerBlocks);
    c.encode("minTofPosttriggerBlocks", minTofPosttriggerBlocks);
    c.encode("minCsaPretriggerBlocks", minCsaPretriggerBlocks);
    c.encode("minCsaPosttriggerBlocks", minCsaPosttriggerBlocks);
    c.encode("minTofMaxAmplitudeOffset", minTofMaxAmplitudeOffset);
    c.encode("minCsaMaxAmplitudeOffset", minCsaMaxAmplitudeOffset);
}

// Continues in the container the caller has already begun; the keys follow the order of the coding
// keys in `TavoCatalogContent`, which has "fswVersion" just before this run.
void TavoCatalogHeaderValues::encodeEventMarkers(Support::KeyedEncodingContainer& c) const {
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
}

} // namespace PacketDecoder
