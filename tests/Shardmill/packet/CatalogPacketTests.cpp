/*
 * Checks when a set of catalog packets counts as complete: the packets share one catalog AID, and
 * their item counts add up to the announced total. The calls take both plain objects and shared
 * pointers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Shardmill/packet/CatalogPacket.hpp"

using namespace Shardmill;

namespace {
struct Catalog final : CatalogPacket {
    Catalog(int64_t aid, int64_t total, int64_t items) : aid(aid), total(total), items(items) {}
    InstrumentType instrumentType() const override { return InstrumentType::tavo; }
    int64_t catalogAID() const override { return aid; }
    int64_t numberOfCatalogItems() const override { return total; }
    int64_t numberOfPacketItems() const override { return items; }
    int64_t chunkNumber() const override { return 0; }
    int64_t aid, total, items;
};
} // namespace

TEST(CatalogPackets, CompleteWhenItemCountsAddUp) {
    EXPECT_TRUE(CatalogPackets::isComplete(std::vector<Catalog>{{1, 40, 20}, {1, 40, 15}, {1, 40, 5}}));
    EXPECT_FALSE(CatalogPackets::isComplete(std::vector<Catalog>{{1, 40, 20}, {1, 40, 15}, {1, 40, 4}}));
    // The counts still add up to 40 here, but the second packet belongs to catalog 2, so the sum
    // alone is not enough.
    EXPECT_FALSE(CatalogPackets::isComplete(std::vector<Catalog>{{1, 40, 20}, {2, 40, 15}, {1, 40, 5}}));
    // Repeats count twice.
    EXPECT_TRUE(CatalogPackets::isComplete(std::vector<Catalog>{{1, 40, 20}, {1, 40, 20}}));
    EXPECT_FALSE(CatalogPackets::isComplete(std::vector<Catalog>{}));
    // Two counts of INT64_MAX exceed the int64_t range; the result must be false, not a wrapped
    // sum.
    EXPECT_FALSE(CatalogPackets::isComplete(std::vector<Catalog>{{1, 0, INT64_MAX}, {1, 0, INT64_MAX}}));

    std::vector<std::shared_ptr<CatalogPacket>> pointers{std::make_shared<Catalog>(7, 3, 3)};
    EXPECT_TRUE(CatalogPackets::isComplete(pointers));
    EXPECT_EQ(CatalogPackets::instrument(pointers), InstrumentType::tavo);
    // With no packet to ask, the instrument is unknown.
    EXPECT_EQ(CatalogPackets::instrument(std::vector<Catalog>{}), InstrumentType::unknown);
}
