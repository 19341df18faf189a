// Line types, cluster types and composition types found, stored and deleted
// through the attached reference database, behind their process-wide caches.
#include <gtest/gtest.h>

#include "../AttachedDatabaseFixture.hpp"
#include "../ReferenceTablesFixture.hpp"

using namespace Chemistry;
using Support::UUID;

TEST_F(AttachedReferenceDatabase, LineTypeLookUpCachesWhatTheDatabaseFinds) {
    LineType stored = lineTypeOf("CO");
    stored.shortName = "stored";
    LineTypeTable::insert(stored, *db);

    // The first look-up misses the cache, reads the row and remembers it. Everything after depends
    // on this call having come before the row is changed.
    const auto found = LineType::lineType(stored.uuid);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->shortName, "stored");
    // Found once, it comes from the cache even after its row changes.
    exec("UPDATE LineType SET shortName = 'changed'");
    EXPECT_EQ(LineType::lineType(stored.uuid)->shortName, "stored");
    // databaseLineType goes past the cache and sees the changed row, which proves that the value
    // above came from memory.
    EXPECT_EQ(LineType::databaseLineType(stored.uuid)->shortName, "changed");

    // A miss is not remembered: the row written after it is found.
    const LineType late = lineTypeOf("NaOH");
    EXPECT_FALSE(LineType::lineType(late.uuid));
    LineTypeTable::insert(late, *db);
    EXPECT_TRUE(LineType::lineType(late.uuid));

    // A database failure on a miss reaches the caller.
    exec("DROP TABLE LineType");
    // A uuid never seen before forces a query on the dropped table. The known one on the next line
    // is still answered, because a cache hit does not touch the database.
    EXPECT_THROW(LineType::lineType(UUID()), Support::ReferenceDatabaseError);
    EXPECT_EQ(LineType::lineType(stored.uuid)->shortName, "stored");
}

TEST_F(AttachedReferenceDatabase, LineTypeSaveStoresOneRowAndCaches) {
    LineType l = lineTypeOf("CO");
    l.save();
    EXPECT_TRUE(LineType::existsInReferenceDatabase(l.uuid));
    l.shortName = "carbon monoxide";
    l.save(); // the stored row is updated, not doubled
    EXPECT_EQ(rows("LineType", l.uuid), 1);
    EXPECT_EQ(scalar("SELECT shortName FROM LineType"), "carbon monoxide");
    // With the row gone, only the cache can supply the new name, so save must have refreshed the
    // cached copy as well as the row.
    exec("DELETE FROM LineType");
    EXPECT_EQ(LineType::lineType(l.uuid)->shortName, "carbon monoxide"); // from the cache

    // Puts the row back: the search by molecule below finds line types through their rows, not
    // through the cache.
    l.storeInReferenceDatabase();
    const auto matches = LineType::lineTypes(lineTypeOf("CO").molecule, Support::IonType::cation, 1);
    ASSERT_TRUE(matches);
    ASSERT_EQ(matches->size(), 1u);
    EXPECT_EQ(matches->front().uuid, l.uuid);
    // Co and CO differ only in letter case and must not be taken for each other.
    EXPECT_FALSE(LineType::lineTypes(lineTypeOf("Co").molecule, Support::IonType::cation, 1));

    l.deleteFromReferenceDatabase();
    EXPECT_FALSE(LineType::existsInReferenceDatabase(l.uuid));
    // Having no uuid counts as not stored and is not an error.
    EXPECT_FALSE(LineType::existsInReferenceDatabase(std::nullopt));
}

TEST_F(AttachedReferenceDatabase, ClusterTypeStoreUpdatesItsRowsAndCaches) {
    ClusterType type;
    type.name = "WxNa";
    ClusterType::store(type);
    EXPECT_EQ(rows("ClusterType", type.uuid), 1);
    // Emptying the cache forces the next look-up to read the row, so the name has to have reached
    // the table.
    ClusterType::resetCache();
    ASSERT_TRUE(ClusterType::clusterType(type.uuid));
    EXPECT_EQ(ClusterType::clusterType(type.uuid)->name, "WxNa");

    // "ClusterType" has no key: a type stored in two rows has both rewritten, no third added.
    ClusterTypeTable::insert(type, *db);
    type.name = "renamed";
    ClusterType::store(type);
    EXPECT_EQ(rows("ClusterType", type.uuid), 2);
    EXPECT_EQ(number("SELECT count(*) FROM ClusterType WHERE clusterName = 'renamed'"), 2);
    EXPECT_EQ(ClusterType::clusterType(type.uuid)->name, "renamed");

    // The search by parts returns one entry per row, so the type stored twice appears twice. A
    // third uuid narrows it further, and with a database attached, no match gives an empty list
    // instead of no value.
    const auto byParts = ClusterType::clusterTypes(type.ionUUID, type.clusterUUID, std::nullopt);
    ASSERT_TRUE(byParts);
    EXPECT_EQ(byParts->size(), 2u);
    EXPECT_TRUE(ClusterType::clusterTypes(type.ionUUID, type.clusterUUID, UUID())->empty());
    // An unknown uuid falls back to a default type and never to some other stored one.
    EXPECT_NE(ClusterType::clusterTypeOrDefault(UUID()).name, "renamed");
}

TEST_F(AttachedReferenceDatabase, CompositionTypeLookUpLoadAndStore) {
    const CompositionType type = CompositionType::type4();
    CompositionType::store(type);
    EXPECT_EQ(rows("CompositionType", type.uuid), 1);
    // A plain insert: storing a stored type fails and is reported.
    EXPECT_THROW(CompositionType::store(type), Support::ReferenceDatabaseError);

    // Without the reset, the look-up could be answered from memory and would say nothing about the
    // stored row.
    CompositionType::resetCache();
    const auto found = CompositionType::compositionType(type.uuid);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, type.name);

    CompositionType::resetCache();
    // Inserted through the table class, which leaves the cache without type5. Loading then has to
    // pick up both rows, and the later look-up works only because the load cached what it read.
    CompositionTypeTable::insert(CompositionType::type5(), *db);
    EXPECT_EQ(CompositionType::loadFromReferenceDatabase().size(), 2u);
    exec("DELETE FROM CompositionType");
    EXPECT_TRUE(CompositionType::compositionType(CompositionType::type5().uuid)); // cached by the load
    EXPECT_FALSE(CompositionType::compositionType(UUID()));
}

TEST_F(AttachedReferenceDatabase, WithoutADatabaseOnlyTheCachesAnswer) {
    // Detaches the database from the types under test. The fixture's own handle stays open, so the
    // rows can still be counted at the end.
    attachReferenceDatabase(nullptr);
    const LineType l = lineTypeOf("CO");
    EXPECT_FALSE(LineType::lineType(l.uuid));
    // Without a database, save still fills the cache and does not throw, so the look-up that just
    // failed now succeeds.
    l.save();
    EXPECT_TRUE(LineType::lineType(l.uuid));
    EXPECT_FALSE(LineType::existsInReferenceDatabase(l.uuid));
    EXPECT_FALSE(LineType::lineTypes(l.molecule, Support::IonType::cation, 1));
    l.deleteFromReferenceDatabase();

    ClusterType type;
    ClusterType::store(type);
    EXPECT_TRUE(ClusterType::clusterType(type.uuid));
    // No value here means there was no database to ask, unlike the empty list an attached database
    // gives for no match.
    EXPECT_FALSE(ClusterType::clusterTypes(type.ionUUID, type.clusterUUID, std::nullopt));

    CompositionType::store(CompositionType::type6());
    // Composition types differ from the other two: without a database, store does not put them in
    // the cache, so nothing is found afterwards.
    EXPECT_FALSE(CompositionType::compositionType(CompositionType::type6().uuid));
    EXPECT_TRUE(CompositionType::loadFromReferenceDatabase().empty());
    // The sum is zero only if all three tables are empty, so none of the stores above reached the
    // detached database.
    EXPECT_EQ(number("SELECT count(*) FROM LineType") + number("SELECT count(*) FROM ClusterType") +
                  number("SELECT count(*) FROM CompositionType"),
              0);
}
