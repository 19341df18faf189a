/*
 * Checks how TavoCatalogHeader turns the header chunk of a catalog group into named values. The
 * fixture takes items, types and states from ShippedCatalogFrame, and parse() hands them with a
 * group of packets to the constructor, which finds the header chunk, decodes it by the frame and
 * looks the values up by item name. The failure tests narrow the frame or shorten the chunk, then
 * check the error case and its text. The lookup tests call the static counts() and value() on
 * hand-made elements, so no packet is involved there.
 */
#include <gtest/gtest.h>

#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/catalogs/TavoCatalogHeader.hpp"
#include "TavoCatalogFixture.hpp"

using namespace PacketDecoder;
using namespace TavoCatalogTesting;
using Case = PacketDecoderError::Case;
using Shardmill::TavoSciDataType;

namespace {

struct TavoCatalogHeaderTest : ShippedCatalogFrame {
    TavoCatalogHeader parse(const Group& packets) const { return TavoCatalogHeader(packets, items, types, states); }

    // Returns a copy of the frame without the named items, the rest in their old order. Names are
    // compared whole, so one that matches nothing leaves the copy complete.
    PacketItems without(std::initializer_list<std::string_view> names) const {
        PacketItems kept;
        for (const auto& item : items)
            if (std::ranges::find(names, item.name) == names.end()) kept.push_back(item);
        return kept;
    }
};

// Builds an element in the form the lookups get after decoding: raw for a single value, array for
// the texts of a repeated item.
PacketDataElement element(std::string name, int64_t raw, std::vector<std::string> array = {}) {
    PacketDataElement e;
    e.name = std::move(name);
    e.rawValue = raw;
    e.array = std::move(array);
    e.type = "UINT16";
    return e;
}

} // namespace

TEST_F(TavoCatalogHeaderTest, ShippedFrameStartsAfterTheChunkHeader) {
    const auto* aid = PacketItem::first("CATHDRAID", items);
    ASSERT_NE(aid, nullptr);
    // Positions are in bits: 48 bytes come before the first header value, so it starts at bit 384.
    EXPECT_EQ(aid->bitPosition, 48 * 8);
    const auto* counts = PacketItem::first("CATHDRCATEGORYCNT", items);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->numberOfElements, 32);
    // The category counts take 32 x 16 bits, or 64 bytes, and must end just where headerBytes()
    // ends. A length changed in only the frame or only the fixture shows here.
    EXPECT_EQ(counts->bitPosition + 32 * 16, int64_t(48 + headerBytes({}).size()) * 8);
}

TEST_F(TavoCatalogHeaderTest, ReadsEveryValueOfTheHeaderChunk) {
    const HeaderValues v;
    const auto header = parse({headerChunk(v, 25)});
    EXPECT_EQ(header.aid, v.aid);
    EXPECT_EQ(header.numberOfCatalogItems, v.eventCount);
    EXPECT_EQ(header.blockCount, v.blockCount);
    EXPECT_EQ(header.firstEventInstrumentTimeSeconds, v.startTime);
    EXPECT_EQ(header.lastEventInstrumentTimeSeconds, v.endTime);
    // 0x86: high gain (0x02), low gain (0x04); bit 0x80 names no channel.
    EXPECT_EQ(header.processedChannels,
              (std::set{TavoSciDataType::highGainWaveform, TavoSciDataType::lowGainWaveform}));
    EXPECT_EQ(header.tofPeakWidth, v.peakWidth);
    EXPECT_EQ(header.tofPeakMin, v.peakMin);
    EXPECT_EQ(header.tofSamplesForMean, v.hsSamples);
    EXPECT_EQ(header.csaSamplesForMean, v.lsSamples);
    EXPECT_EQ(header.tofSkipBlocksForMean, v.hsBlockCount);
    EXPECT_EQ(header.csaSkipBlocksForMean, v.lsBlockCount);
    EXPECT_EQ(header.minTofSampleNumberForClipping, v.hsClip);
    EXPECT_EQ(header.minCSASampleNumberForClipping, v.lsClip);
    EXPECT_EQ(header.minTofPretriggerBlocks, v.hsPreMin);
    EXPECT_EQ(header.minTofPosttriggerBlocks, v.hsPostMin);
    EXPECT_EQ(header.minCsaPretriggerBlocks, v.lsPreMin);
    EXPECT_EQ(header.minCsaPosttriggerBlocks, v.lsPostMin);
    EXPECT_EQ(header.minTofMaxAmplitudeOffset, v.hsMinDelta);
    EXPECT_EQ(header.minCsaMaxAmplitudeOffset, v.lsMinDelta);
    EXPECT_EQ(header.fpgaVersion, v.fpgaVersion);
    EXPECT_EQ(header.noiseCategory, v.noiseCategory);
    EXPECT_EQ(header.firstEventNumber, v.firstEvent);
    EXPECT_EQ(header.firstEventSeconds, v.firstSeconds);
    EXPECT_EQ(header.firstEventTicks, v.firstSub);
    EXPECT_EQ(header.lastEventNumber, v.lastEvent);
    EXPECT_EQ(header.lastEventSeconds, v.lastSeconds);
    EXPECT_EQ(header.lastEventSubseconds, v.lastSub);
    EXPECT_EQ(header.overflowEventNumber, v.overflowEvent);
    EXPECT_EQ(header.overflowEventSeconds, v.overflowSeconds);
    EXPECT_EQ(header.overflowEventSubseconds, v.overflowSub);
    EXPECT_EQ(header.outOfOrderEventNumber, v.outOfOrderEvent);
    EXPECT_EQ(header.outOfOrderEventSeconds, v.outOfOrderSeconds);
    EXPECT_EQ(header.outOfOrderEventSubseconds, v.outOfOrderSub);
    // Stops here if the size is wrong, since at() below throws on a missing category. Category i
    // holds 100 + i, so a shifted count shows.
    ASSERT_EQ(header.eventsPerCategory.size(), 32u);
    for (int64_t i = 0; i < 32; ++i)
        EXPECT_EQ(header.eventsPerCategory.at(i), 100 + i);
}

TEST_F(TavoCatalogHeaderTest, HeaderComesFromTheHeaderChunkWhereverItArrived) {
    HeaderValues v;
    v.aid = 77;
    // An item chunk of the same catalog, placed first: chunk 1 with 3 of 3 items, numbered from
    // 500. Taking the first packet as the header would fail here.
    const auto chunk1 = itemChunk(77, 1, 3, 3, 1, 500);
    const auto header = parse({chunk1, headerChunk(v, 3)});
    EXPECT_EQ(header.aid, 77);
    EXPECT_EQ(header.firstEventSeconds, v.firstSeconds);
    EXPECT_EQ(header.eventsPerCategory.at(31), 131);
}

TEST_F(TavoCatalogHeaderTest, NoHeaderChunkIsAMissingPacket) {
    // Two ways to lack a header chunk: no packets at all, and a group that holds only item chunks
    // 1 and 2.
    for (const Group& packets : {Group{}, Group{itemChunk(1, 1, 3, 3, 1, 0), itemChunk(1, 2, 3, 0, 0, 3)}}) {
        const auto error = errorOf([&] { parse(packets); });
        EXPECT_EQ(error.errorCase(), Case::missingCatalogPacket);
        EXPECT_EQ(error.text(), "Missing header packet");
        EXPECT_STREQ(error.what(), "Missing Catalog Packet: Missing header packet");
    }
}

TEST_F(TavoCatalogHeaderTest, MissingFrameEntriesNameTheFirstOneMet) {
    // One intact packet serves each case, so the errors can come only from the frame.
    const auto packet = headerChunk({}, 0);
    // The messages also fix the lookup order. With both the AID and the counts gone, the counts
    // are named, so they are looked up before the AID. The counts go by their frame name, the
    // single values by their enumerator, such as aid for CATHDRAID.
    const struct {
        PacketItems frame;
        const char* message;
    } cases[] = {
        {without({"CATHDRAID"}), "Missing header entry aid"},
        {without({"CATHDRAID", "CATHDRCATEGORYCNT"}), "Missing header entry CATHDRCATEGORYCNT"},
        {without({"TAVO_CATHDRFPGAVER", "CATHDRNOISECAT"}), "Missing header entry fpgaVersion"},
        {without({"CATHDRLSCPLIP"}), "Missing header entry minCSASampleNumberForClipping"},
        {{}, "Missing header entry CATHDRCATEGORYCNT"},
    };
    for (const auto& c : cases) {
        // Calls the constructor directly because parse() would pass the full frame instead of
        // c.frame.
        const auto error = errorOf([&] { TavoCatalogHeader(Group{packet}, c.frame, types, states); });
        EXPECT_EQ(error.errorCase(), Case::invalidCatalogHeader) << c.message;
        EXPECT_EQ(error.text(), c.message);
    }
}

TEST_F(TavoCatalogHeaderTest, AHeaderChunkCutShortIsRefusedNotReadAsMinusOne) {
    TelemetryWriter::TavoCatalogHeader chunk;
    chunk.catalogAID = 5;
    // With no items the chunk ends after its chunk header, and the values are appended by hand.
    // The counts come last among them, so the cut takes them away while the frame still describes
    // them.
    auto data = TelemetryWriter::tavoCatalogChunk(chunk, {});
    const auto values = headerBytes({});
    data.insert(data.end(), values.begin(), values.begin() + 60); // categories and most values missing
    const auto error = errorOf([&] { parse({chunkPacket(data)}); });
    EXPECT_EQ(error.errorCase(), Case::invalidCatalogHeader);
    EXPECT_TRUE(error.text().starts_with("Unreadable header entry CATHDRCATEGORYCNT: item CATHDRCATEGORYCNT"))
        << error.text();
}

TEST_F(TavoCatalogHeaderTest, ProcessedChannelsOutsideAnEightBitMaskAreRefused) {
    // Widened to 16 bits, the item reads 0x86 together with its neighbour, which gives a number
    // above 255 that no eight-bit mask can hold.
    auto wide = items;
    for (auto& item : wide)
        if (item.name == "CATHDRPROCCHANS") { // takes the peak width byte along
            item.type = "UINT16";
            item.size = 16;
        }
    const auto error = errorOf([&] { TavoCatalogHeader(Group{headerChunk({}, 0)}, wide, types, states); });
    EXPECT_EQ(error.errorCase(), Case::invalidCatalogHeader);

    // Within eight bits nothing is refused: a zero mask and the bit 0x80 both give an empty set.
    HeaderValues none;
    none.processedChannels = 0;
    EXPECT_TRUE(parse({headerChunk(none, 0)}).processedChannels.empty());
    none.processedChannels = 0x80;
    EXPECT_TRUE(parse({headerChunk(none, 0)}).processedChannels.empty());
}

TEST_F(TavoCatalogHeaderTest, EveryParseHasItsOwnIdentifier) {
    const auto packet = headerChunk({}, 0);
    const auto a = parse({packet});
    const auto b = parse({packet});
    EXPECT_NE(a.id, b.id);
    // sameValues() leaves the identifier out, so two parses of one packet agree although their ids
    // differ.
    EXPECT_TRUE(a.sameValues(b));
}

TEST(TavoCatalogHeaderLookups, CountsKeepReadableDecimalsInOrder) {
    // A text counts only if it is an optional single sign followed by decimal digits and the
    // number fits int64_t. Others are dropped without leaving a gap, so in the first case 5 moves
    // from index 3 to index 1. 9223372036854775808, one above the maximum, is dropped rather than
    // clamped.
    const struct {
        std::vector<std::string> texts;
        std::vector<int64_t> counts;
    } cases[] = {
        {{"3", "", "x", "5"}, {3, 5}},
        {{"+7", "-2"}, {7, -2}},
        {{}, {}},
        {{"+", "-", "+-1", "--1", "1x", " 4", "0x10"}, {}},
        {{"9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809"},
         {INT64_MAX, INT64_MIN}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TavoCatalogHeader::counts("CATHDRCATEGORYCNT", std::vector{element("CATHDRCATEGORYCNT", 0, c.texts)}),
                  c.counts);
}

TEST(TavoCatalogHeaderLookups, TheFirstElementOfANameCounts) {
    // Both names appear twice with different contents, so a lookup that took the last one would
    // give 9 and 2.
    const std::vector elements{element("CATHDRAID", 4), element("CATHDRAID", 9), element("CATHDRCATEGORYCNT", 0, {"1"}),
                               element("CATHDRCATEGORYCNT", 0, {"2"})};
    EXPECT_EQ(TavoCatalogHeader::value(TavoCatalogHeaderItems::aid, elements), 4);
    EXPECT_EQ(TavoCatalogHeader::counts("CATHDRCATEGORYCNT", elements), std::vector<int64_t>{1});
    // A name that is not in the list throws instead of giving a default value.
    const auto error = errorOf([&] { TavoCatalogHeader::value(TavoCatalogHeaderItems::blockCount, elements); });
    EXPECT_EQ(error.text(), "Missing header entry blockCount");
}

TEST(TavoCatalogHeaderLookups, ItemNamesAreTheFrameNames) {
    EXPECT_EQ(Support::allCases<TavoCatalogHeaderItems>().size(), 35u);
    // The raw values are the item names searched for in the frame, so a changed spelling would
    // break the lookup. The enumerator name aid is no raw value.
    EXPECT_EQ(Support::rawValue(TavoCatalogHeaderItems::minCSASampleNumberForClipping), "CATHDRLSCPLIP");
    EXPECT_EQ(Support::rawValue(TavoCatalogHeaderItems::fpgaVersion), "TAVO_CATHDRFPGAVER");
    EXPECT_EQ(Support::fromRaw<TavoCatalogHeaderItems>(std::string_view("CATHDRCATEGORYCNT")),
              TavoCatalogHeaderItems::categoryCount);
    EXPECT_FALSE(Support::fromRaw<TavoCatalogHeaderItems>(std::string_view("aid")));
}
