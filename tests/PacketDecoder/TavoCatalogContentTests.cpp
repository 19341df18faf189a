/*
 * Checks the summary made from a decoded Tavo catalog and its JSON form. Chunks from the shared
 * fixture are built into a catalog, the content is taken from that catalog, and the result is
 * compared with the values that went in or with the catalog itself. The coding tests fix the
 * number, names and order of the entries, so adding or moving a field shows up here. One test
 * fills a content object by hand, without any packets.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PacketDecoder/catalogs/TavoCatalogContent.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "TavoCatalogFixture.hpp"

using namespace PacketDecoder;
using namespace TavoCatalogTesting;
using Shardmill::TavoSciDataType;

namespace {

struct TavoCatalogContentTest : ShippedCatalogFrame {
    TavoCatalog build(const Group& packets) const { return TavoCatalog(packets, items, types, states); }
};

// ordered_json keeps the keys in the order they were written; the plain json type would sort them
// and hide the field order.
nlohmann::ordered_json coded(const TavoCatalogContent& content) {
    return nlohmann::ordered_json::parse(Support::JSONEncoder().encode(content));
}

} // namespace

TEST_F(TavoCatalogContentTest, SummarisesTheCatalog) {
    HeaderValues values;
    values.aid = 31;
    const auto header = headerChunk(values, 12);
    const auto one = itemChunk(31, 1, 12, 7, 5, 40);
    const auto two = itemChunk(31, 2, 12, 5, 0, 47);
    // The item chunks are given in reverse. Events must still come out by number, 40 to 46 from
    // chunk 1 and 47 to 51 from chunk 2, while packetIDs keeps the order given here.
    const auto catalog = build({header, two, one});
    const TavoCatalogContent content(catalog);

    EXPECT_EQ(content.instrumentType(), Shardmill::InstrumentType::tavo);
    EXPECT_EQ(content.uuid, catalog.uuid);
    EXPECT_EQ(content.aid, 31);
    EXPECT_EQ(content.numberOfCatalogItems, 25); // the header's announcement, unchecked
    EXPECT_EQ(content.minCSASampleNumberForClipping, values.lsClip);
    EXPECT_EQ(content.fpgaVersion, values.fpgaVersion);
    EXPECT_EQ(content.outOfOrderEventSubseconds, values.outOfOrderSub);
    EXPECT_EQ(content.processedChannels, catalog.header.processedChannels);
    EXPECT_EQ(content.eventsPerCategory, catalog.header.eventsPerCategory);
    // The fixture loads its definitions for version 9, yet the content reports 8 for these
    // packets.
    EXPECT_EQ(content.fswVersion, Shardmill::TavoFSW::version8);
    ASSERT_EQ(content.events.size(), 12u);
    EXPECT_EQ(content.events.front().eventNumber, 40);
    EXPECT_EQ(content.events.back().eventNumber, 51);
    EXPECT_EQ(content.events[0].id, catalog.events[0].id);
    EXPECT_EQ(content.numberOfEvents, 12);
    // Chunk 1 has 7 records with 5 processed, leaving 2 noise records; chunk 2 adds 5 more, which
    // makes 7.
    EXPECT_EQ(content.numberOfNoiseEvents, 7);
    EXPECT_EQ(content.numberOfProcessedEvents, 5);
    EXPECT_EQ(content.packetIDs, (std::vector{header->uuid(), two->uuid(), one->uuid()}));

    HeaderValues quiet;
    quiet.aid = 32;
    const TavoCatalogContent noiseOnly(build({headerChunk(quiet, 4), itemChunk(32, 1, 4, 4, 0, 0)}));
    EXPECT_EQ(noiseOnly.numberOfNoiseEvents, 4);
    EXPECT_EQ(noiseOnly.numberOfProcessedEvents, 0);
    // A header chunk announcing no items is a complete catalog by itself and gives zero counts,
    // not an error.
    const TavoCatalogContent empty(build({headerChunk(quiet, 0)}));
    EXPECT_TRUE(empty.events.empty());
    EXPECT_EQ(empty.numberOfEvents + empty.numberOfNoiseEvents + empty.numberOfProcessedEvents, 0);
}

TEST_F(TavoCatalogContentTest, CodedFormHasFortyEntriesInFieldOrder) {
    // The default header and the item chunk carry the same aid, 0x01020304; a change to one needs
    // the same change to the other.
    const TavoCatalogContent content(build({headerChunk({}, 3), itemChunk(0x01020304, 1, 3, 3, 2, 9)}));
    const auto json = coded(content);
    ASSERT_EQ(json.size(), 40u);
    EXPECT_FALSE(json.contains("instrument"));
    // The first coding key is passed over, as the instrument has no entry in the output. The 40
    // entries are matched with keys 1 to 40, so the key list needs at least 41 names.
    size_t index = 1;
    for (const auto& [key, value] : json.items())
        EXPECT_EQ(key, TavoCatalogContent::codingKeys()[index++]);
    EXPECT_EQ(json["uuid"], content.uuid.uuidString());
    EXPECT_EQ(json["aid"], 0x01020304);
    EXPECT_EQ(json["fswVersion"], 8);
    // The header's mask 0x86 has the bits 2, 4 and 128 set; the list holds just 2 and 4.
    EXPECT_EQ(json["processedChannels"], nlohmann::ordered_json::array({2, 4}));
    // JSON object keys are strings, so category 0 is found under "0". The counts are 100 plus the
    // category number.
    EXPECT_EQ(json["eventsPerCategory"]["0"], 100);
    EXPECT_EQ(json["eventsPerCategory"]["31"], 131);
    EXPECT_EQ(json["events"].size(), 3u);
    EXPECT_EQ(json["events"][0]["eventNumber"], 9);
    EXPECT_EQ(json["numberOfProcessedEvents"], 2);
    EXPECT_EQ(json["packetIDs"].size(), 2u);
    EXPECT_EQ(json["packetIDs"][1], content.packetIDs[1].uuidString());

    EXPECT_EQ(TavoCatalogContent::codingKey("minCSASampleNumberForClipping"), "minCSASampleNumberForClipping");
    EXPECT_EQ(TavoCatalogContent::codingKey("packetIDs"), "packetIDs");
    // Key lookup is case-sensitive and gives an empty result for a name that differs only in the
    // case of one letter.
    EXPECT_FALSE(TavoCatalogContent::codingKey("packetIds"));
}

TEST(TavoCatalogContentCoding, ProcessedChannelsAreWrittenInMaskBitOrder) {
    // Mid gain (0x08) is declared before low gain (0x04): the text must not
    // depend on the declaration order, nor on the order channels were added.
    TavoCatalogContent content;
    content.processedChannels = {TavoSciDataType::ionGridWaveform, TavoSciDataType::midGainWaveform,
                                 TavoSciDataType::lowGainWaveform, TavoSciDataType::header};
    const auto json = coded(content);
    EXPECT_EQ(json["processedChannels"], nlohmann::ordered_json::array({1, 4, 8, 64}));
    // Encoding a copy must give identical text, so the output cannot depend on how one container
    // happens to be laid out.
    EXPECT_EQ(Support::JSONEncoder().encode(content), Support::JSONEncoder().encode(TavoCatalogContent(content)));

    // Empty collections are still written, as [] and {}, so a reader finds the entries with their
    // usual JSON types.
    TavoCatalogContent empty;
    const auto emptyJson = coded(empty);
    EXPECT_EQ(emptyJson["processedChannels"], nlohmann::ordered_json::array());
    EXPECT_TRUE(emptyJson["eventsPerCategory"].is_object());
    EXPECT_TRUE(emptyJson["eventsPerCategory"].empty());
}
