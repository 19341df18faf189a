/*
 * Fills a PacketData with records built by StorePackets or TelemetryWriter and compares what the
 * store gives back. Views pick packets by kind, and the sorted views order them by sequence count;
 * event extraction is given shuffled and mixed input, so it depends on the same picking and
 * ordering. Writes go through append, setPackets or editPackets: a subscriber sees one new list
 * for each, while a list taken earlier keeps its contents.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PacketHandler/store/PacketData.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/event/TavoEventContent.hpp"
#include "StorePackets.hpp"
#include "TelemetryWriter/TavoEventWriter.hpp"

using namespace PacketHandler;
using Shardmill::InstrumentType;
using Shardmill::PacketPointer;
using Shardmill::QORPacketType;
using Shardmill::RumaPacketType;
using Shardmill::TavoPacketType;
using StorePackets::Timing;

namespace {

std::vector<int64_t> sequenceCounts(const std::vector<PacketPointer>& packets) {
    std::vector<int64_t> counts;
    for (const auto& p : packets) counts.push_back(p->sequenceCount());
    return counts;
}

struct ViewCase {
    std::string name;
    std::vector<PacketPointer> packets;
    size_t science, status, memory, log;
};

} // namespace

TEST(PacketData, ViewsCountEachPacketInAtMostOneView) {
    using T = TavoPacketType;
    // The numbers in a row stand for science, status, memory and log. The three QOR records are
    // spread as 1, 1, 1, 0, while the two catalogs give 0 four times: numberOfPackets counts them,
    // yet no view shows them.
    const ViewCase cases[] = {
        {"empty", {}, 0, 0, 0, 0},
        {"tavo catalogs belong to no view",
         {StorePackets::tavo(T::sciCatalog), StorePackets::tavo(T::catalogList)}, 0, 0, 0, 0},
        {"every record type", StorePackets::everyRecordType(), 8, 9, 9, 8},
        {"status and log only", {StorePackets::tavo(T::hw), StorePackets::ruma(RumaPacketType::evtlog)}, 0, 1, 0, 1},
        {"qor", {StorePackets::qor(QORPacketType::hk), StorePackets::qor(QORPacketType::mro),
                 StorePackets::qor(QORPacketType::science3)}, 1, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PacketData store(InstrumentType::tavo);
        store.setPackets(c.packets);
        EXPECT_EQ(store.numberOfPackets(), c.packets.size());
        EXPECT_EQ(store.isEmpty(), c.packets.empty());
        EXPECT_EQ(store.numberOfSciencePackets(), c.science);
        EXPECT_EQ(store.numberOfStatusPackets(), c.status);
        EXPECT_EQ(store.numberOfMemoryPackets(), c.memory);
        EXPECT_EQ(store.numberOfLogPackets(), c.log);
        EXPECT_EQ(store.sciencePackets().size(), c.science);
        EXPECT_EQ(store.statusPackets().size(), c.status);
        EXPECT_EQ(store.memoryPackets().size(), c.memory);
        EXPECT_EQ(store.logPackets().size(), c.log);
        // The sum may fall short of the list, as with the catalogs (0 of 2), but a sum above it
        // would mean that some packet was counted twice.
        EXPECT_LE(c.science + c.status + c.memory + c.log, c.packets.size());
    }
}

TEST(PacketData, NewStoreHasItsInitialValues) {
    PacketData store(InstrumentType::ruma);
    EXPECT_EQ(store.instrument(), InstrumentType::ruma);
    EXPECT_FALSE(store.isImporting());
    EXPECT_EQ(store.fractionCompleted(), 0);
    EXPECT_FALSE(store.selectedPacket());
    EXPECT_FALSE(store.newPacketPublisher());
    EXPECT_FALSE(store.progressObserver());
    EXPECT_TRUE(store.subscriptions().empty());
    EXPECT_EQ(store.queue().label(), "PacketSyncQueue");
    EXPECT_TRUE(store.sortedSciencePackets().empty());
    EXPECT_TRUE(store.extractScienceEvents().empty());
}

TEST(PacketData, SortedViewsAreStableBySequenceCount) {
    PacketData store(InstrumentType::tavo);
    // The last of the three numbers is the sequence count, so the science records arrive as 7, 3,
    // 7. The status record with count 1 would come first if the view let it through.
    const auto firstSeven = StorePackets::tavoScience({0, 0, 7});
    const auto three = StorePackets::tavoScience({0, 0, 3});
    const auto secondSeven = StorePackets::tavoScience({0, 0, 7});
    store.setPackets({firstSeven, StorePackets::tavo(TavoPacketType::hw, {0, 0, 1}), three, secondSeven});
    const auto sorted = store.sortedSciencePackets();
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0], three);
    EXPECT_EQ(sorted[1], firstSeven);
    EXPECT_EQ(sorted[2], secondSeven);
    // The store's own order is untouched.
    EXPECT_EQ(store.packets()[0], firstSeven);

    store.setPackets({StorePackets::tavo(TavoPacketType::sw, {0, 0, 9}), StorePackets::ruma(RumaPacketType::hw, {0, 0, 2})});
    EXPECT_EQ(sequenceCounts(store.sortedStatusPackets()), (std::vector<int64_t>{2, 9}));
}

TEST(PacketData, LookupByIdentifierFollowsTheStoreOrderOnce) {
    PacketData store(InstrumentType::tavo);
    const auto a = StorePackets::tavo(TavoPacketType::hw), b = StorePackets::tavo(TavoPacketType::sw),
               c = StorePackets::tavo(TavoPacketType::status);
    store.setPackets({a, b, c});
    EXPECT_TRUE(store.packets(std::vector<Support::UUID>{}).empty());
    // c is asked for before a and twice, and the last identifier belongs to no stored packet. The
    // result is a, then c: the store's order decides, a repeat adds nothing and an unknown
    // identifier is passed over.
    const std::vector<Support::UUID> ids{c->uuid(), a->uuid(), c->uuid(), Support::UUID()};
    const auto found = store.packets(ids);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], a);
    EXPECT_EQ(found[1], c);
}

TEST(PacketData, SubscribersGetTheCurrentListThenOneValuePerWrite) {
    PacketData store(InstrumentType::tavo);
    std::vector<size_t> sizes;
    std::vector<PacketPointer> lasts;
    // Subscribing calls the sink at once with the empty list, hence the null entry: back() on an
    // empty vector is undefined. sizes and lasts are captured by reference and declared before
    // watch, so they outlive it.
    auto watch = store.sinkPackets([&](const PacketList& list) {
        sizes.push_back(list.size());
        lasts.push_back(list.empty() ? nullptr : list.packets().back());
    });
    const auto first = StorePackets::tavo(TavoPacketType::hw);
    const auto second = StorePackets::tavo(TavoPacketType::sw);
    store.append(first);
    store.append(second);
    // A whole edit counts as one write: the size stays 2, and the reversal shows only in the last
    // packet, which is now the first one appended.
    store.editPackets([](PacketList::Storage& list) { std::reverse(list.begin(), list.end()); });
    store.setPackets(std::vector<PacketPointer>{});
    EXPECT_EQ(sizes, (std::vector<size_t>{0, 1, 2, 2, 0}));
    EXPECT_EQ(lasts[1], first);
    EXPECT_EQ(lasts[2], second);
    EXPECT_EQ(lasts[3], first);

    std::vector<bool> flags;
    auto importing = store.sinkIsImporting([&](bool flag) { flags.push_back(flag); });
    store.setImporting(true);
    // Setting the flag to the value it already has publishes nothing, so three calls add only true
    // and false after the initial false.
    store.setImporting(true);
    store.setImporting(false);
    EXPECT_EQ(flags, (std::vector<bool>{false, true, false}));
}

TEST(PacketData, EditsLeaveEarlierSnapshotsAsTheyWere) {
    PacketData store(InstrumentType::tavo);
    store.append(StorePackets::tavo(TavoPacketType::hw));
    store.append(StorePackets::tavo(TavoPacketType::sw));
    const PacketList unsharedBefore = store.packets();
    // Remembers where the list lives. unsharedBefore keeps that storage alive, so a different
    // address later can only mean that the store moved to a list of its own.
    const auto* storage = &unsharedBefore.packets();
    // The caller's copy shares the list: editing copies the references.
    store.append(StorePackets::tavo(TavoPacketType::status));
    EXPECT_EQ(unsharedBefore.size(), 2u);
    EXPECT_EQ(store.numberOfPackets(), 3u);
    EXPECT_NE(&store.packets().packets(), storage);
    EXPECT_EQ(store.packets()[0], unsharedBefore[0]); // the packets themselves are shared, not copied
    // With no snapshot held elsewhere the list is edited where it is.
    const auto* current = &store.packets().packets();
    // current is a bare pointer and not a PacketList, so it doesn't count as a holder; a copy kept
    // here would bring back the copying seen above.
    store.append(StorePackets::tavo(TavoPacketType::adp));
    EXPECT_EQ(&store.packets().packets(), current);
}

TEST(PacketData, ExtractsEventsFromShuffledScienceOfTheTelemetryWriter) {
    TelemetryWriter::TavoEventSpec spec;
    spec.channels = TelemetryWriter::tavoTestChannels(spec.header, 1);
    spec.fragmentWords = 64;
    auto first = TelemetryWriter::tavoEventRecords(spec);
    // The second event's counts start at the number of records the first one took, so that the two
    // events can follow each other once sorted.
    spec.firstSequenceCount = uint16_t(first.size());
    spec.header = TelemetryWriter::EventHeaderWriter::withBlocks(1, 1, 1, 1, 2);
    auto second = TelemetryWriter::tavoEventRecords(spec);
    // Stores the second event backwards, then the first backwards, with a status record at index 1
    // and a science record of another instrument at the end. The extraction has to filter and sort
    // before it can assemble two events.
    std::vector<PacketPointer> packets(second.rbegin(), second.rend());
    packets.insert(packets.begin() + 1, StorePackets::tavo(TavoPacketType::hw));
    packets.insert(packets.end(), first.rbegin(), first.rend());
    packets.push_back(StorePackets::qor(QORPacketType::science));

    PacketData store(InstrumentType::tavo);
    store.setPackets(packets);
    const auto events = store.extractScienceEvents();
    ASSERT_EQ(events.size(), 2u);
    for (const auto& event : events) EXPECT_TRUE(dynamic_cast<const Shardmill::TavoEventContent*>(event.get()));
    // The headers were loaded on copies: the store's packets are the same objects.
    EXPECT_EQ(store.packets()[0], packets[0]);
    // The asynchronous extraction works on the list as it stood at the call: emptying the store
    // before get() still leaves two events.
    auto later = store.extractScienceEventsAsync();
    store.setPackets(std::vector<PacketPointer>{});
    EXPECT_EQ(later.get().size(), 2u);
}

// One bad science header makes the whole call throw, even with a good event in the same store, and
// no partial list is returned. Which error case is thrown depends on the header's version.
TEST(PacketData, OneDamagedHeaderFailsTheWholeExtraction) {
    struct Case {
        std::string name;
        int version;
        Shardmill::ShardmillError::Case expected;
    };
    const Case cases[] = {
        {"flight software 7", 7, Shardmill::ShardmillError::Case::notAvailableForFSW},
        {"flight software 1", 1, Shardmill::ShardmillError::Case::extractionError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TelemetryWriter::TavoEventSpec good;
        good.channels = TelemetryWriter::tavoTestChannels(good.header, 2);
        auto packets = TelemetryWriter::tavoEventRecords(good);
        packets.push_back(c.version == 7 ? StorePackets::tavoVersion7Science({0, 0, 900})
                                         : StorePackets::tavoScienceFromDocument({0, 0, 900}, c.version));
        PacketData store(InstrumentType::tavo);
        store.setPackets(packets);
        try {
            store.extractScienceEvents();
            ADD_FAILURE() << "no error";
        } catch (const Shardmill::ShardmillError& error) {
            EXPECT_EQ(error.errorCase(), c.expected);
        }
    }
    // Of two damaged headers, the one first by sequence count fails the call.
    PacketData store(InstrumentType::tavo);
    // The list order is 900 (version 7), then 5 (version 1). The expected extractionError belongs
    // to version 1, so the records are taken by sequence count; in list order notAvailableForFSW
    // would come first.
    store.setPackets({StorePackets::tavoVersion7Science({0, 0, 900}), StorePackets::tavoScienceFromDocument({0, 0, 5}, 1)});
    try {
        store.extractScienceEvents();
        ADD_FAILURE() << "no error";
    } catch (const Shardmill::ShardmillError& error) {
        EXPECT_EQ(error.errorCase(), Shardmill::ShardmillError::Case::extractionError);
    }
}
