/*
 * Checks how CatalogExtractor gathers header and item chunks by catalog number into finished
 * catalogs, whatever their order, and what it reports for those left open. It is driven in two
 * ways: with a vector of packets, where the call returns the result or throws, and with a
 * publisher, where catalogs, reports and the final completion arrive through subjects. Subscribers
 * must be attached before packets flow. The catalog subject ends with the first extraction, which
 * decides what a reused extractor can still do, so several tests create a fresh one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketDecoder/catalogs/CatalogExtractor.hpp"
#include "PacketDecoder/catalogs/TavoCatalogContent.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/tavo/TavoHwPacket.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "TavoCatalogFixture.hpp"

using namespace PacketDecoder;
using namespace TavoCatalogTesting;
using Case = PacketDecoderError::Case;
using Shardmill::PacketPointer;

namespace {

// The cast only removes const, so the pointer shares ownership of the same packet and nothing is
// copied.
PacketPointer packet(const std::shared_ptr<const Shardmill::TavoSciCatalogPacket>& chunk) {
    return std::const_pointer_cast<Shardmill::TavoSciCatalogPacket>(chunk);
}

// A packet that is no catalog chunk. Tests mix it into the stream to show that it is skipped
// without disturbing the catalogs around it.
PacketPointer housekeeping() {
    return std::make_shared<Shardmill::TavoHwPacket>(Support::UUID(), Shardmill::CCSDSSequenceFlag::unsegmented, 0, 20,
                                                     std::vector<uint8_t>(16, 0xAB), std::nullopt, 0, 0, 1);
}

// A cast to a reference throws std::bad_cast on another content type, which fails the test instead
// of giving a null pointer. The reference is valid only while something owns the content, here the
// result or the published list.
const TavoCatalogContent& tavo(const CatalogContentPointer& content) {
    return dynamic_cast<const TavoCatalogContent&>(*content);
}

std::vector<int64_t> eventNumbers(const TavoCatalogContent& content) {
    std::vector<int64_t> numbers;
    for (const auto& event : content.events)
        numbers.push_back(event.eventNumber);
    return numbers;
}

// The upper end is excluded: range(100, 125) gives the 25 numbers 100 to 124, one whole test
// catalog.
std::vector<int64_t> range(int64_t from, int64_t to) {
    std::vector<int64_t> numbers;
    for (int64_t n = from; n < to; ++n)
        numbers.push_back(n);
    return numbers;
}

// One catalog (header, then chunks 1 to 3 with 10, 10 and 5 items).
struct Catalog {
    // Event numbers run on from firstEvent across the chunks: with 100 they are 100 to 109, 110 to
    // 119 and 120 to 124. Giving each catalog of a test its own start shows whether events end up
    // in the wrong one.
    explicit Catalog(uint32_t aid, uint16_t firstEvent = 0) {
        HeaderValues values;
        values.aid = aid;
        header = packet(headerChunk(values, 25));
        chunks = {packet(itemChunk(aid, 1, 25, 10, 4, firstEvent)),
                  packet(itemChunk(aid, 2, 25, 10, 10, firstEvent + 10)),
                  packet(itemChunk(aid, 3, 25, 5, 0, firstEvent + 20))};
    }
    // The same chunk received a second time (a new packet record).
    PacketPointer again(size_t chunk) const {
        // The chunk number counts from 1 as in the packets, so again(1) copies chunks[0]. It must
        // lie between 1 and 3.
        const auto& original = dynamic_cast<const Shardmill::TavoSciCatalogPacket&>(*chunks[chunk - 1]);
        auto copy = std::make_shared<Shardmill::TavoSciCatalogPacket>(original);
        return copy;
    }
    PacketPointer header;
    std::vector<PacketPointer> chunks;
};

// GoogleTest builds a new fixture for each test, so the extractor starts unused there. Within one
// test it keeps its state: a second run meets a catalog subject that has already ended.
struct CatalogExtractorTest : ShippedCatalogFrame {
    CatalogExtraction run(const std::vector<PacketPointer>& packets) {
        return extractor.extract(packets, items, types, states);
    }
    CatalogExtractor extractor;
};

} // namespace

TEST_F(CatalogExtractorTest, OnlyCatalogChunksCount) {
    EXPECT_TRUE(run({}).catalogs.empty());
    EXPECT_TRUE(run({housekeeping(), housekeeping()}).catalogs.empty());

    const Catalog c(5);
    CatalogExtractor fresh;
    const auto result = fresh.extract(
        std::vector{housekeeping(), c.header, c.chunks[0], housekeeping(), c.chunks[1], c.chunks[2], housekeeping()},
        items, types, states);
    ASSERT_EQ(result.catalogs.size(), 1u);
    EXPECT_TRUE(result.incomplete.empty());
    EXPECT_EQ(tavo(result.catalogs[0]).aid, 5);
    EXPECT_EQ(eventNumbers(tavo(result.catalogs[0])), range(0, 25));
}

TEST_F(CatalogExtractorTest, ChunksInAnyOrderMakeOneCatalogInChunkOrder) {
    const Catalog c(6);
    // The tuple holds copies of the four pointers, and binding it to a const reference keeps it
    // alive to the end of the test, so the names stay valid in the loop.
    const auto& [h, one, two, three] = std::tuple{c.header, c.chunks[0], c.chunks[1], c.chunks[2]};
    for (const auto& order : {std::vector{h, one, two, three}, std::vector{h, three, one, two},
                              std::vector{two, h, three, one}, std::vector{one, two, three, h}}) {
        // Each order gets its own extractor, so no chunks or ended subject carry over from the
        // order before.
        CatalogExtractor fresh;
        const auto result = fresh.extract(order, items, types, states);
        ASSERT_EQ(result.catalogs.size(), 1u);
        const auto& content = tavo(result.catalogs[0]);
        EXPECT_EQ(eventNumbers(content), range(0, 25));
        EXPECT_EQ(content.firstEventSeconds, HeaderValues{}.firstSeconds); // from the header chunk
        // The header counts as a packet too: one header and three item chunks. In the third order
        // the first ID is that of chunk 2, although the events still start at 0.
        ASSERT_EQ(content.packetIDs.size(), 4u);
        EXPECT_EQ(content.packetIDs[0], order[0]->uuid()); // arrival order
        EXPECT_TRUE(result.incomplete.empty());
    }
}

// The header announces 0 items, so nothing more is awaited and the catalog is complete without an
// item chunk.
TEST_F(CatalogExtractorTest, AHeaderChunkOfAnEmptyCatalogCompletesItAlone) {
    HeaderValues values;
    values.aid = 77;
    const auto result = run({housekeeping(), packet(headerChunk(values, 0)), housekeeping()});
    ASSERT_EQ(result.catalogs.size(), 1u);
    EXPECT_EQ(tavo(result.catalogs[0]).aid, 77);
    EXPECT_TRUE(tavo(result.catalogs[0]).events.empty());
    EXPECT_TRUE(result.incomplete.empty());
}

TEST_F(CatalogExtractorTest, ARepeatedChunkCountsOnce) {
    const Catalog c(7);
    // A repeat before completion neither blocks nor adds events; a repeat
    // after completion makes no second catalog.
    const auto result = run({c.header, c.chunks[0], c.again(1), c.chunks[1], c.chunks[2], c.again(3), c.again(2)});
    ASSERT_EQ(result.catalogs.size(), 1u);
    EXPECT_EQ(eventNumbers(tavo(result.catalogs[0])), range(0, 25));
    // Seven packets went in, but the three repeats leave no ID behind.
    EXPECT_EQ(tavo(result.catalogs[0]).packetIDs.size(), 4u);
    EXPECT_TRUE(result.incomplete.empty());

    // The whole catalog received again stays one catalog.
    CatalogExtractor fresh;
    std::vector<PacketPointer> twice{c.header, c.chunks[0], c.chunks[1], c.chunks[2]};
    // The header is the very same packet object, while the item chunks are copies; neither kind
    // may start a second catalog.
    twice.insert(twice.end(), {c.header, c.again(1), c.again(2), c.again(3)});
    EXPECT_EQ(fresh.extract(twice, items, types, states).catalogs.size(), 1u);
}

TEST_F(CatalogExtractorTest, IncompleteCatalogsAreReportedAtTheEnd) {
    // Catalog 8 lacks its second chunk, 9 is whole and 10 lacks its header. Catalog 9 must come
    // out although 8 is still open when its last chunk arrives.
    const Catalog c(8), d(9, 100), e(10, 200);
    std::vector<std::string> reports;
    auto subscription = extractor.reportSubject().sink([&](const std::string& text) { reports.push_back(text); });
    const auto result = run({c.header, c.chunks[0], d.header, d.chunks[0], d.chunks[1], d.chunks[2], e.chunks[0],
                             e.chunks[1], e.chunks[2], c.chunks[2]});
    ASSERT_EQ(result.catalogs.size(), 1u);
    EXPECT_EQ(tavo(result.catalogs[0]).aid, 9);
    ASSERT_EQ(result.incomplete.size(), 2u);
    // The fields are catalog number, items received, items announced, chunks received and whether
    // the header came. Chunks 1 and 3 bring 10 + 5 = 15 items, and the header makes three chunks.
    EXPECT_EQ(result.incomplete[0], (IncompleteCatalog{8, 15, 25, 3, true}));
    // All 25 items are there, yet without its header the catalog stays incomplete. The total of 25
    // is known from the item chunks alone.
    EXPECT_EQ(result.incomplete[1], (IncompleteCatalog{10, 25, 25, 3, false}));
    EXPECT_EQ(reports,
              (std::vector<std::string>{"Incomplete catalog 8: 15 of 25 items in 3 chunks",
                                        "Incomplete catalog 10: 25 of 25 items in 3 chunks, no header chunk"}));
}

// Catalog 12 gets its last chunk one packet before catalog 11 does, so it comes first although 11
// was started first.
TEST_F(CatalogExtractorTest, InterleavedCatalogsComeOutInCompletionOrder) {
    const Catalog c(11), d(12, 100);
    const auto result =
        run({c.header, d.header, c.chunks[0], d.chunks[0], d.chunks[1], c.chunks[1], d.chunks[2], c.chunks[2]});
    ASSERT_EQ(result.catalogs.size(), 2u);
    EXPECT_EQ(tavo(result.catalogs[0]).aid, 12);
    EXPECT_EQ(eventNumbers(tavo(result.catalogs[0])), range(100, 125));
    EXPECT_EQ(tavo(result.catalogs[1]).aid, 11);
}

TEST_F(CatalogExtractorTest, AFailingCatalogEndsTheExtractionAndIsReported) {
    const Catalog good(13), bad(14, 100), later(15, 200);
    // The bad catalog's last chunk announces five records and carries two.
    const auto broken = packet(shortLastChunk(14));

    std::vector<CatalogContentPointer> published;
    // Stays empty until the catalog subject ends, so the test can tell an end from no end, and
    // then a failure from a normal finish.
    std::optional<Support::Completion> completion;
    auto subscription = extractor.catalogSubject().sink([&](const CatalogContentPointer& c) { published.push_back(c); },
                                                        [&](const Support::Completion& c) { completion = c; });
    const std::vector<PacketPointer> packets{good.header,  good.chunks[0],  good.chunks[1],  good.chunks[2],
                                             bad.header,   bad.chunks[0],   bad.chunks[1],   broken,
                                             later.header, later.chunks[0], later.chunks[1], later.chunks[2]};
    // The failure is thrown, not turned into a normal end with fewer catalogs.
    const auto error = errorOf([&] { run(packets); });
    EXPECT_EQ(error.errorCase(), Case::incompletePacket);
    ASSERT_EQ(published.size(), 1u); // what was built before stays published
    // Catalog 15 stands behind the broken chunk, and though it is whole it is never published.
    EXPECT_EQ(tavo(published[0]).aid, 13);
    ASSERT_TRUE(completion && completion->isFailure());
    // The completion carries the failure as an exception pointer, so it must be rethrown to be
    // compared. An exception of another type would pass the catch below and fail the test.
    try {
        std::rethrow_exception(completion->error());
    } catch (const PacketDecoderError& failure) {
        EXPECT_EQ(failure, error);
    }
}

TEST_F(CatalogExtractorTest, AHeaderTheFrameCannotReadFailsTheExtraction) {
    const Catalog c(16);
    auto frame = items;
    // Only the local copy of the frame loses the item, so the shipped frame in the fixture stays
    // whole. The header can then no longer supply the catalog number.
    std::erase_if(frame, [](const PacketItem& item) { return item.name == "CATHDRAID"; });
    const auto error = errorOf([&] {
        extractor.extract(std::vector{c.header, c.chunks[0], c.chunks[1], c.chunks[2]}, frame, types, states);
    });
    EXPECT_EQ(error.errorCase(), Case::invalidCatalogHeader);
    EXPECT_EQ(error.text(), "Missing header entry aid");
}

// With a publisher, extract returns after subscribing and the work happens as packets are sent.
// Catalog 17 is therefore delivered while the source is still open, and the completion follows
// only when the source finishes.
TEST_F(CatalogExtractorTest, APublisherFeedsTheSubjects) {
    const Catalog c(17);
    Support::Subject<PacketPointer> source;
    std::vector<int64_t> aids;
    std::optional<Support::Completion> completion;
    std::vector<std::string> reports;
    auto catalogs =
        extractor.catalogSubject().sink([&](const CatalogContentPointer& p) { aids.push_back(tavo(p).aid); },
                                        [&](const Support::Completion& done) { completion = done; });
    auto texts = extractor.reportSubject().sink([&](const std::string& text) { reports.push_back(text); });
    extractor.extract(source, items, types, states);
    source.send(c.header);
    source.send(housekeeping());
    for (const auto& chunk : c.chunks)
        source.send(chunk);
    // Only the header of catalog 18 is sent, so it is still open when the source ends and shows up
    // as a report with 0 of 25 items.
    source.send(Catalog(18).header);
    EXPECT_EQ(aids, std::vector<int64_t>{17});
    EXPECT_FALSE(completion);
    source.send(Support::Completion::finished());
    ASSERT_TRUE(completion);
    EXPECT_FALSE(completion->isFailure());
    EXPECT_EQ(reports, std::vector<std::string>{"Incomplete catalog 18: 0 of 25 items in 1 chunk"});
}

// The source fails with a ShardmillError, but subscribers of the catalogs see a PacketDecoderError
// with the matching case, so they have a single error type to handle.
TEST_F(CatalogExtractorTest, APublisherFailureArrivesAsADecoderError) {
    Support::Subject<PacketPointer> source;
    std::optional<Support::Completion> completion;
    auto catalogs = extractor.catalogSubject().sink({}, [&](const Support::Completion& done) { completion = done; });
    extractor.extract(source, items, types, states);
    source.send(Support::Completion::failure(Shardmill::ShardmillError::incompletePacket()));
    ASSERT_TRUE(completion && completion->isFailure());
    try {
        std::rethrow_exception(completion->error());
    } catch (const PacketDecoderError& failure) {
        EXPECT_EQ(failure.errorCase(), Case::incompletePacket);
    }
}

// The source outlives the extractor here. The destructor has to drop the subscription, or the send
// at the end would call into a destroyed object.
TEST_F(CatalogExtractorTest, TheExtractorEndsItsSubscriptions) {
    Support::Subject<PacketPointer> source;
    {
        CatalogExtractor scoped;
        scoped.extract(source, items, types, states);
        EXPECT_EQ(source.subscriberCount(), 1u);
    }
    EXPECT_EQ(source.subscriberCount(), 0u);
    source.send(Catalog(19).header); // nothing left to receive it
}

TEST_F(CatalogExtractorTest, ASecondExtractionStillReturnsItsCatalogs) {
    const Catalog c(20);
    const std::vector packets{c.header, c.chunks[0], c.chunks[1], c.chunks[2]};
    ASSERT_EQ(run(packets).catalogs.size(), 1u);
    int published = 0;
    // This subscription is made after the subject has ended, so the second run can reach the
    // caller only through its return value.
    auto subscription = extractor.catalogSubject().sink([&](const CatalogContentPointer&) { ++published; });
    EXPECT_EQ(run(packets).catalogs.size(), 1u);
    EXPECT_EQ(published, 0); // the catalog subject ended with the first extraction

    // A publisher extraction after that would publish into the ended subject: it is refused.
    Support::Subject<PacketPointer> source;
    EXPECT_EQ(errorOf([&] { extractor.extract(source, items, types, states); }).errorCase(), Case::isAlreadyRunning);
    CatalogExtractor fresh;
    fresh.extract(source, items, types, states);
    // This refusal has another cause than the one above: the first extraction of this extractor is
    // still running, as its source has not ended.
    EXPECT_EQ(errorOf([&] { fresh.extract(source, items, types, states); }).errorCase(), Case::isAlreadyRunning);
    // The one subscriber is the accepted extraction; both refused calls left none behind.
    EXPECT_EQ(source.subscriberCount(), 1u);
}

TEST_F(CatalogExtractorTest, SubscribersRunOneAtATimeOutsideThePipeline) {
    // A subscriber that feeds the next catalog from inside its callback: the
    // pipeline takes the packets at once, and the new catalog is delivered
    // after the running callback has returned, not inside it.
    const Catalog first(21), second(22);
    Support::Subject<PacketPointer> source;
    std::vector<int64_t> aids;
    int depth = 0, deepest = 0;
    auto catalogs = extractor.catalogSubject().sink([&](const CatalogContentPointer& content) {
        // A delivery nested in a running callback would raise depth to 2, and deepest would keep
        // that value after the calls have returned.
        deepest = std::max(deepest, ++depth);
        aids.push_back(tavo(content).aid);
        // Only the first catalog feeds the next one. Without this condition catalog 22 would send
        // its own chunks again from its callback.
        if (aids.size() == 1) {
            source.send(second.header);
            for (const auto& chunk : second.chunks) source.send(chunk);
        }
        --depth;
    });
    extractor.extract(source, items, types, states);
    source.send(first.header);
    for (const auto& chunk : first.chunks) source.send(chunk);
    EXPECT_EQ(aids, (std::vector<int64_t>{21, 22}));
    EXPECT_EQ(deepest, 1);
}

// An empty group has no packet to tell the instrument from, so building a content fails instead of
// returning an empty catalog.
TEST_F(CatalogExtractorTest, OnlyTavoGroupsMakeContents) {
    const auto error = errorOf([&] { CatalogExtractor::makeCatalogContent({}, items, types, states); });
    EXPECT_EQ(error.errorCase(), Case::unknownInstrument);
}

TEST_F(CatalogExtractorTest, TheContentDictionaryEntryIsTheCatalogHeaderFrame) {
    // The run hands in the "Science Catalog" entry of the Tavo content dictionary.
    const auto dictionary = PacketStore::contentDictionary(Shardmill::InstrumentType::tavo, types);
    const auto* entry = dictionary.find(Shardmill::TavoPacketType::sciCatalog);
    ASSERT_NE(entry, nullptr);
    const Catalog c(21);
    const auto result = run(std::vector{c.header, c.chunks[0], c.chunks[1], c.chunks[2]});
    const auto viaDictionary =
        extractor.extract(std::vector{c.header, c.chunks[0], c.chunks[1], c.chunks[2]}, *entry, types, states);
    ASSERT_EQ(viaDictionary.catalogs.size(), 1u);
    // Both extractions got the same packet objects, so the encoded contents must match as a whole,
    // which compares every encoded field at once.
    EXPECT_EQ(Support::JSONEncoder().encode(tavo(viaDictionary.catalogs[0])),
              Support::JSONEncoder().encode(tavo(result.catalogs[0])));
}
