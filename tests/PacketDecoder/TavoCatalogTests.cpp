/*
 * Checks how TavoCatalog joins a header chunk and its item chunks into one list of events. The
 * group has to be complete; the item chunks are then decoded by block and chunk number, whatever
 * order they arrived in, with one running time reference that starts from the header's start time.
 * The fixture makes a catalog of four packets in SetUp(), and the tests vary the arrival order,
 * the coarse seconds or the group itself. Events follow the chunk order, while the stored packets
 * keep the arrival order.
 */
#include <gtest/gtest.h>

#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/catalogs/TavoCatalog.hpp"
#include "TavoCatalogFixture.hpp"

using namespace PacketDecoder;
using namespace TavoCatalogTesting;
using Case = PacketDecoderError::Case;

namespace {

struct TavoCatalogTest : ShippedCatalogFrame {
    TavoCatalog build(const Group& packets) const { return TavoCatalog(packets, items, types, states); }

    // A catalog of 25 items: header, then chunks 1 to 3 carrying 10, 10 and
    // 5 items, the coarse seconds wrapping inside chunk 1.
    void SetUp() override {
        // This override replaces the base version, which gtest would otherwise call itself, so it
        // has to be called here.
        ShippedCatalogFrame::SetUp();
        values.aid = 900;
        values.startTime = 130;
        header = headerChunk(values, 25);
        // Coarse seconds go up by one per event and wrap at 64: 58 to 63, then 0 to 3. Chunk 2
        // goes on with 4 to 13 and chunk 3 runs from 20 to 24, so there is just one wrap.
        chunk1 = itemChunk(900, 1, 25, 10, 4, 0, 58);
        chunk2 = itemChunk(900, 2, 25, 10, 10, 10, 4);
        chunk3 = itemChunk(900, 3, 25, 5, 0, 20, 20);
    }

    HeaderValues values;
    std::shared_ptr<const Shardmill::TavoSciCatalogPacket> header, chunk1, chunk2, chunk3;
};

} // namespace

TEST_F(TavoCatalogTest, ItemChunksAreDecodedInChunkOrderWithOneRunningTimeReference) {
    const auto catalog = build({header, chunk3, chunk1, chunk2});

    // The reference: the chunks in order, one time variable from 128 on.
    int64_t base = 128;
    std::vector<Shardmill::TavoProcessedEvent> expected;
    // processedEvents() takes base by reference and moves it on at a wrap, so the chunks must be
    // decoded in order with the same variable. The single wrap leaves it at 192.
    for (const auto& chunk : {chunk1, chunk2, chunk3}) {
        const auto events = chunk->processedEvents(base);
        expected.insert(expected.end(), events.begin(), events.end());
    }
    EXPECT_EQ(base, 128 + 64);
    ASSERT_EQ(catalog.events.size(), 25u);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(catalog.events[i].eventNumber, int64_t(i));
        EXPECT_EQ(catalog.events[i].reconstructedTimeStamp, expected[i].reconstructedTimeStamp) << i;
        EXPECT_EQ(catalog.events[i].fullEvent, expected[i].fullEvent) << i;
    }
    EXPECT_EQ(catalog.numberOfProcessedEvents(), 14);
    EXPECT_EQ(catalog.fswVersion, Shardmill::TavoFSW::version8);
    ASSERT_EQ(catalog.packets.size(), 4u);
    EXPECT_EQ(catalog.packets[1]->uuid(), chunk3->uuid()); // arrival order kept
    EXPECT_EQ(catalog.header.aid, 900);
}

TEST_F(TavoCatalogTest, ChunksOfLaterBlocksFollowTheChunksOfEarlierBlocks) {
    // 250 item chunks of one event each, numbered 1 to 63 within blocks 0 to 3
    // and arriving block by block: chunk 1 of block 1 comes after chunk 63 of
    // block 0, not after chunk 1 of block 0.
    constexpr uint16_t chunks = 250;
    Group group{headerChunk(values, chunks)};
    // Chunks are added from the last to the first, so arrival order cannot help. Index 63 gives
    // chunk 1 of block 1, index 249 chunk 61 of block 3. The comparison comes before the
    // decrement, so the unsigned index reaches 0 in the body and the loop still ends.
    for (uint16_t index = chunks; index-- > 0;)
        group.push_back(itemChunk(900, uint8_t(index % 63 + 1), chunks, 1, 1, index, uint16_t(index % 64), index / 63));
    const auto catalog = build(group);
    ASSERT_EQ(catalog.events.size(), size_t(chunks));
    for (size_t i = 0; i < catalog.events.size(); ++i)
        ASSERT_EQ(catalog.events[i].eventNumber, int64_t(i));
}

TEST_F(TavoCatalogTest, ACoarseSecondsWrapBetweenTwoChunksAdvancesTheTimeReference) {
    // The coarse seconds run 54 to 63 in chunk 1 and 0 to 9 in chunk 2: the
    // wrap falls between the chunks, and event 10 comes 1 s after event 9,
    // not 63 s before it.
    struct WrapCase {
        uint16_t firstCoarse2;
        int64_t advance; // seconds above the start of the second chunk's minute
    };
    // After 63 in event 9, a smaller value means a wrap: for 5 the seconds are 128 + 64 + 5 = 197.
    // A second 63 is no wrap: 128 + 0 + 63 = 191.
    for (const auto& c : {WrapCase{0, 64}, WrapCase{63, 0}, WrapCase{5, 64}}) {
        const auto first = itemChunk(900, 1, 20, 10, 4, 0, 54);
        const auto second = itemChunk(900, 2, 20, 10, 4, 10, c.firstCoarse2);
        const auto catalog = build({headerChunk(values, 20), second, first});
        ASSERT_EQ(catalog.events.size(), 20u);
        // The time stamp holds whole seconds above its low 16 bits, so the shift drops the
        // fraction.
        const int64_t seconds9 = catalog.events[9].reconstructedTimeStamp >> 16;
        const int64_t seconds10 = catalog.events[10].reconstructedTimeStamp >> 16;
        EXPECT_EQ(seconds9, 128 + 63);
        EXPECT_EQ(seconds10, 128 + c.advance + c.firstCoarse2) << c.firstCoarse2;
        for (size_t i = 1; i < catalog.events.size(); ++i)
            EXPECT_LE(catalog.events[i - 1].reconstructedTimeStamp >> 16, catalog.events[i].reconstructedTimeStamp >> 16)
                << c.firstCoarse2 << " event " << i;
    }
}

TEST_F(TavoCatalogTest, TheTimeReferenceStartsAtTheFirstEventTimeRoundedDownTo64) {
    for (const auto& [start, base] : {std::pair{130, 128}, {64, 64}, {63, 0}}) {
        values.startTime = uint32_t(start);
        const auto chunk = itemChunk(900, 1, 1, 1, 1, 0, 5);
        const auto catalog = build({headerChunk(values, 1), chunk});
        // A new reference for each start, since processedEvents() can move it.
        int64_t reference = base;
        ASSERT_EQ(catalog.events.size(), 1u);
        EXPECT_EQ(catalog.events[0].reconstructedTimeStamp,
                  chunk->processedEvents(reference)[0].reconstructedTimeStamp);
    }
}

TEST_F(TavoCatalogTest, AHeaderAloneIsACatalogWithoutEvents) {
    const auto catalog = build({headerChunk(values, 0)});
    EXPECT_TRUE(catalog.events.empty());
    EXPECT_EQ(catalog.numberOfProcessedEvents(), 0);
}

TEST_F(TavoCatalogTest, IncompleteOrForeignGroupsAreRefused) {
    // In turn: 20 of 25 items, no packets, chunk 3 twice, and a last chunk from another AID. The
    // empty group also gives the length error and not the one for a missing header packet, so the
    // group is checked before the header is parsed.
    for (const Group& group : {Group{header, chunk1, chunk2}, Group{}, Group{header, chunk1, chunk2, chunk3, chunk3},
                               Group{header, chunk1, chunk2, itemChunk(901, 3, 25, 5, 0, 20)}}) {
        const auto error = errorOf([&] { build(group); });
        EXPECT_EQ(error.errorCase(), Case::wrongEventDataLength);
        EXPECT_STREQ(error.what(), "Wrong TAVO event data length");
    }
}

TEST_F(TavoCatalogTest, AChunkThatCannotBeDecodedFailsTheCatalog) {
    // This chunk announces more records than it carries. The group passes as complete, and the
    // failure comes only when the records are decoded, hence the other error case.
    const auto broken = shortLastChunk(900);
    const auto error = errorOf([&] { build({header, chunk1, chunk2, broken}); });
    EXPECT_EQ(error.errorCase(), Case::incompletePacket);
}

TEST_F(TavoCatalogTest, TheIdentifierComesFromHeaderValues) {
    TavoCatalogHeader h;
    h.aid = 0x01020304;
    h.firstEventNumber = 0x1A0506; // only the low 16 bits count
    h.firstEventTicks = 0x0708;
    h.lastEventSubseconds = 0x090A;
    h.firstEventSeconds = 0x0B0C0D0E;
    h.lastEventSeconds = 0x0F10;
    // Each field goes in low byte first: four bytes of the AID, two each of the first event
    // number, first ticks and last subseconds, four of the first seconds and two of the last
    // seconds. The event number 0x1A0506 gives 06 05.
    const Support::UUID::Bytes expected{0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x08, 0x07,
                                        0x0A, 0x09, 0x0E, 0x0D, 0x0C, 0x0B, 0x10, 0x0F};
    EXPECT_EQ(TavoCatalog::identifier(h), Support::UUID(expected));

    auto other = h;
    // Only the lowest byte of the AID differs, so only byte 0 of the identifier may change.
    other.aid = 0x01020305;
    other.blockCount = 99; // takes no part
    auto changed = expected;
    changed[0] = 0x05;
    EXPECT_EQ(TavoCatalog::identifier(other), Support::UUID(changed));

    // A catalog received twice keeps its identifier.
    const auto a = build({header, chunk1, chunk2, chunk3});
    const auto b = build({header, chunk2, chunk1, chunk3});
    EXPECT_EQ(a.uuid, b.uuid);
    EXPECT_NE(a.header.id, b.header.id);
}
