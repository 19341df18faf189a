#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <thread>
#include <vector>

#include "../PacketTesting.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/packet/PacketBytes.hpp"
#include "Shardmill/packet/RecordArena.hpp"
#include "Shardmill/profile/InstrumentProfile.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"

using namespace Shardmill;

namespace {

// A Ruma hardware packet whose body runs up from `first`.
TelemetryWriter::RumaPacketSpec hwSpec(std::size_t bodyBytes, uint8_t first, bool corruptCRC = false) {
    TelemetryWriter::RumaPacketSpec spec;
    spec.apid = 0x585;
    spec.body.resize(bodyBytes);
    std::iota(spec.body.begin(), spec.body.end(), first);
    spec.corruptCRC = corruptCRC;
    return spec;
}

std::shared_ptr<Packet> recordOf(const TelemetryWriter::RumaPacketSpec& spec) {
    const auto ccsds = ccsdsOf(TelemetryWriter::rumaPacket(spec));
    return instrumentProfile(InstrumentType::ruma).record(ccsds.apid(), ccsds);
}

// Whether the bytes of `b`'s block lie within a slab's reach after `a`'s.
bool nextTo(const Packet& a, const Packet& b) {
    const auto* first = reinterpret_cast<const uint8_t*>(&a);
    const auto* second = reinterpret_cast<const uint8_t*>(&b);
    return second > first && second - first < static_cast<std::ptrdiff_t>(RecordArena::slabSize);
}

} // namespace

TEST(RecordArena, RecordsOfOneBatchAreCarvedOneAfterAnother) {
    RecordArena arena;
    std::vector<std::shared_ptr<Packet>> records;
    {
        const RecordArena::InUse use(arena);
        for (int i = 0; i < 20; ++i)
            records.push_back(recordOf(hwSpec(100, static_cast<uint8_t>(i))));
    }
    for (std::size_t i = 1; i < records.size(); ++i)
        EXPECT_TRUE(nextTo(*records[i - 1], *records[i])) << i;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto spec = hwSpec(100, static_cast<uint8_t>(i));
        EXPECT_TRUE(std::ranges::equal(records[i]->data(), spec.body)) << i;
    }
}

TEST(RecordArena, ASlabLivesAsLongAsItsLastRecord) {
    // One record of a batch outlives the others, its arena and the thread
    // that made it; the slabs reused by later batches on this thread and
    // another must not be its slab.
    std::shared_ptr<Packet> kept;
    std::thread([&] {
        RecordArena arena;
        const RecordArena::InUse use(arena);
        std::vector<std::shared_ptr<Packet>> batch;
        for (int i = 0; i < 50; ++i)
            batch.push_back(recordOf(hwSpec(300, static_cast<uint8_t>(i))));
        kept = batch[25];
    }).join();
    for (int round = 0; round < 3; ++round) {
        RecordArena arena;
        const RecordArena::InUse use(arena);
        std::vector<std::shared_ptr<Packet>> batch;
        for (int i = 0; i < 4 * RecordArena::spareSlabs * 100; ++i)
            batch.push_back(recordOf(hwSpec(300, 0xA0)));
        batch.clear();
        arena.restart();
    }
    EXPECT_TRUE(std::ranges::equal(kept->data(), hwSpec(300, 25).body));
}

TEST(RecordArena, RecordsDroppedOnOtherThreadsFreeTheirSlabs) {
    // Made on one thread, let go on several at once: each slab is freed
    // once, by the last of its records (the sanitized runs see a double or
    // a missing free).
    std::vector<std::shared_ptr<Packet>> records;
    {
        RecordArena arena;
        const RecordArena::InUse use(arena);
        for (int i = 0; i < 3000; ++i)
            records.push_back(recordOf(hwSpec(120, static_cast<uint8_t>(i))));
    }
    std::vector<std::thread> droppers;
    for (int t = 0; t < 4; ++t)
        droppers.emplace_back([&records, t] {
            for (std::size_t i = static_cast<std::size_t>(t); i < records.size(); i += 4)
                records[i].reset();
        });
    for (auto& dropper : droppers)
        dropper.join();
    EXPECT_TRUE(std::ranges::all_of(records, [](const auto& record) { return record == nullptr; }));
}

TEST(RecordArena, LargeRecordsFailedRecordsAndRecordsWithoutAnArena) {
    RecordArena arena;
    const RecordArena::InUse use(arena);
    const auto small = recordOf(hwSpec(40, 1));
    // Too large for a slab: a heap block of its own.
    EXPECT_EQ(RecordArena::slabFor(RecordArena::largestBlock + 1), nullptr);
    const auto large = recordOf(hwSpec(RecordArena::largestBlock, 2));
    EXPECT_TRUE(std::ranges::equal(large->data(), hwSpec(RecordArena::largestBlock, 2).body));
    // A record that fails gives its block back; the next one is whole.
    EXPECT_EQ(errorOf([] { recordOf(hwSpec(64, 4, true)); }).errorCase(), ShardmillError::Case::wrongPacketCRC);
    const auto after = recordOf(hwSpec(64, 5));
    EXPECT_TRUE(std::ranges::equal(after->data(), hwSpec(64, 5).body));
    EXPECT_TRUE(nextTo(*small, *after));
    // Made on a thread without an arena: no slab.
    std::shared_ptr<Packet> elsewhere;
    std::thread([&] { elsewhere = recordOf(hwSpec(40, 6)); }).join();
    EXPECT_TRUE(std::ranges::equal(elsewhere->data(), hwSpec(40, 6).body));
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitized run watches slabs as it watches heap blocks.
TEST(RecordArenaDeathTest, AWritePastARecordOrIntoALetGoSlabIsReported) {
    RecordArena arena;
    const RecordArena::InUse use(arena);
    const auto record = recordOf(hwSpec(40, 1));
    auto* past = const_cast<uint8_t*>(record->data().data()) + record->data().size() + 40;
    EXPECT_DEATH(*past = 1, "use-after-poison");

    // A slab of its own, let go with its only record: kept as a spare, poisoned.
    arena.restart();
    auto dropped = recordOf(hwSpec(40, 2));
    const volatile uint8_t* inside = dropped->data().data();
    EXPECT_EQ(*inside, 2);
    dropped.reset();
    arena.restart();
    EXPECT_DEATH((void)*inside, "use-after-poison");
}
#endif
