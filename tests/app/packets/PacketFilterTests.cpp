/*
 * Checks which telemetry packets a filter lets through and how packet rows are ordered. Small
 * packets of the Tavo, Ruma and Qor families are built in memory, filters are run over each
 * family's list, and the names or the number of packets that pass are compared with a table. The
 * filter tests also fix identity, hashing and the filters derived from a packet list. The sorting
 * test works on one vector in place, so each of its expectations depends on the order left by the
 * sort before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "StorePackets.hpp"
#include "app/packets/DataPacket.hpp"
#include "app/packets/PacketFilter.hpp"
#include "app/packets/PacketSortOrder.hpp"

using namespace Corvale;
using Shardmill::QORPacketType;
using Shardmill::RumaPacketType;
using Shardmill::TavoPacketType;

namespace {

// The names of the packets of `packets` that pass, in order.
std::vector<std::string> passing(const PacketFilter& filter, const std::vector<Shardmill::PacketPointer>& packets,
                                 const std::vector<Support::UUID>& selection = {}) {
    std::vector<std::string> names;
    // Input order is kept, and a user filter gets its packets from `selection`; with the empty
    // default it lets nothing through.
    for (const auto& packet : packets)
        if (filter.passes(*packet, selection)) names.push_back(StorePackets::recordName(*packet));
    return names;
}

} // namespace

TEST(PacketFilter, LabelsEqualityAndHashing) {
    std::vector<std::string> labels;
    for (const auto& filter : PacketFilter::standardFilters()) labels.push_back(filter.label());
    EXPECT_EQ(labels, (std::vector<std::string>{"All", "Science", "Catalog", "Status", "Reporting", "Dump", "User"}));
    // Both filters have the same APID and differ in the label alone, which is enough to make them
    // unequal.
    const auto transfer = PacketFilter::apid(0x590, "Science Transfer");
    const auto renamed = PacketFilter::apid(0x590, "Sci");
    EXPECT_EQ(transfer.label(), "Science Transfer");
    EXPECT_EQ(transfer, PacketFilter(transfer));
    EXPECT_NE(transfer, renamed);
    EXPECT_NE(PacketFilter::all(), PacketFilter::user());
    // Five insertions leave three entries: the copy of `transfer` and the second `all()` collapse
    // into equal ones, while `renamed` stays because the label counts for equality. Hash and
    // equality have to agree for this.
    const std::unordered_set<PacketFilter> set{transfer, renamed, PacketFilter(transfer), PacketFilter::all(),
                                               PacketFilter::all()};
    EXPECT_EQ(set.size(), 3u);
}

TEST(PacketFilter, KindsFollowThePacketTypesOfEachFamily) {
    // Position matters in these lists: the checks below take the science fetch packet as
    // `tavo[0]`, the command log packet as `tavo[3]` and the Qor housekeeping packet as `qor[0]`.
    const auto tavo = std::vector{StorePackets::tavo(TavoPacketType::sciFetch), StorePackets::tavo(TavoPacketType::status),
                                  StorePackets::tavo(TavoPacketType::sciCatalog), StorePackets::tavo(TavoPacketType::cmdlog),
                                  StorePackets::tavo(TavoPacketType::dwell)};
    const auto ruma = std::vector{StorePackets::ruma(RumaPacketType::sciData), StorePackets::ruma(RumaPacketType::autonomy),
                                  StorePackets::ruma(RumaPacketType::evtmsg), StorePackets::ruma(RumaPacketType::adcReg)};
    const auto qor = std::vector{StorePackets::qor(QORPacketType::hk), StorePackets::qor(QORPacketType::science2),
                                 StorePackets::qor(QORPacketType::mro)};
    struct Case {
        PacketFilter filter;
        size_t tavo, ruma, qor; // how many pass, of each family's list
    };
    // The five kinds between `all` and `user` add up to the whole list of each family: 1+1+1+1+1 =
    // 5 for Tavo, 1+0+1+1+1 = 4 for Ruma, 1+0+1+0+1 = 3 for Qor. A packet type moved to another
    // kind changes two rows. The user filter passes 0 because no selection is given here.
    const Case cases[] = {
        {PacketFilter::all(), 5, 4, 3},       {PacketFilter::science(), 1, 1, 1},
        {PacketFilter::catalog(), 1, 0, 0},   {PacketFilter::status(), 1, 1, 1},
        {PacketFilter::reporting(), 1, 1, 0}, {PacketFilter::dump(), 1, 1, 1},
        {PacketFilter::user(), 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter.label());
        EXPECT_EQ(passing(c.filter, tavo).size(), c.tavo);
        EXPECT_EQ(passing(c.filter, ruma).size(), c.ruma);
        EXPECT_EQ(passing(c.filter, qor).size(), c.qor);
    }
    // The science fetch packet is science and nothing else; the Qor housekeeping packet is status.
    for (const auto& filter : PacketFilter::standardFilters())
        EXPECT_EQ(filter.passes(*tavo[0]), filter == PacketFilter::all() || filter == PacketFilter::science())
            << filter.label();
    EXPECT_TRUE(PacketFilter::status().passes(*qor[0]));
    // The user's selection, and an APID whatever its name.
    EXPECT_EQ(passing(PacketFilter::user(), tavo, {tavo[3]->uuid()}).size(), 1u);
    EXPECT_EQ(passing(PacketFilter::apid(0x580, "any name"), tavo).size(), 1u);
}

TEST(PacketFilter, InstrumentFiltersNameThePresentTypesInTypeOrder) {
    // The science packet comes first and the status type occurs twice, so the expected result
    // shows both that duplicates give one filter and that the order follows the type, not the
    // list.
    const PacketHandler::PacketList packets(std::vector{
        StorePackets::tavo(TavoPacketType::sciData), StorePackets::tavo(TavoPacketType::status),
        StorePackets::tavo(TavoPacketType::status)});
    const auto filters = PacketFilter::instrumentFilters(Shardmill::InstrumentType::tavo, packets);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0], PacketFilter::apid(0x580, "Health & Status"));
    EXPECT_EQ(filters[1], PacketFilter::apid(0x590, "Science Transfer"));
    // Tavo packets give no filters for another instrument, rather than filters without matches.
    EXPECT_TRUE(PacketFilter::instrumentFilters(Shardmill::InstrumentType::hek, packets).empty());
}

TEST(PacketSortOrder, SortsAscendingByEachKeyAndKeepsTies) {
    std::vector<DataPacket> packets;
    // Each entry is seconds, subseconds and sequence count. By time the indices sort to 1, 2, 0
    // (10, 20, 30), by sequence count to 2, 0, 1 (1, 2, 3).
    const StorePackets::Timing timings[] = {{30, 0, 2}, {10, 0, 3}, {20, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        auto packet = StorePackets::tavo(TavoPacketType::hw, timings[i]);
        packet->setPacketCount(i == 0 ? 1 : 0); // the last two share a count
        packets.emplace_back(packet, i, std::nullopt, std::nullopt, nullptr);
    }
    // Captures `packets` by reference, so each call reads the order the latest sort left.
    auto order = [&] {
        std::vector<int64_t> indices;
        for (const auto& p : packets) indices.push_back(p.index);
        return indices;
    };
    PacketSortOrders::sort(packets, PacketSortOrder::generationTime);
    EXPECT_EQ(order(), (std::vector<int64_t>{1, 2, 0}));
    PacketSortOrders::sort(packets, PacketSortOrder::sequenceCount);
    EXPECT_EQ(order(), (std::vector<int64_t>{2, 0, 1}));
    // Receiving order compares the packet count. Packets 1 and 2 share count 0 and packet 0 has
    // count 1. The vector stands at 2, 0, 1 from the previous sort, so a stable sort gives 2, 1,
    // 0; starting from the original order it would be 1, 2, 0.
    PacketSortOrders::sort(packets, PacketSortOrder::receiving);
    EXPECT_EQ(order(), (std::vector<int64_t>{2, 1, 0}));
    std::vector<std::string> labels;
    for (auto o : PacketSortOrders::allCases()) labels.emplace_back(PacketSortOrders::label(o));
    EXPECT_EQ(labels, (std::vector<std::string>{"Receiving", "Generation Time", "Sequence Count"}));
}
