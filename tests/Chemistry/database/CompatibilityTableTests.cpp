/*
 * Drives a table that maps one UUID to at most one compatible UUID, through free functions on a
 * mock and through the static table class underneath. Both work on the same rows, so a write
 * through one is checked through the other. A look-up by key gives its one partner, while a
 * look-up from the partner's side gives the list of keys that point to it. The steps build on each
 * other, so the row counts depend on their order.
 */
#include <gtest/gtest.h>

#include "Chemistry/tables/CompatibilityTable.hpp"
#include "../ReferenceTablesFixture.hpp"

using namespace Chemistry;
using Support::UUID;

TEST_F(ReferenceTables, CompatibilityPairsOneStepOneDirection) {
    createCompatibilityTable(*mock);
    EXPECT_TRUE(compatibilityTableExists(*mock));
    EXPECT_TRUE(compatibilityColumnExists(*mock, "compatibleWith"));
    const UUID a, b, c, d;
    EXPECT_FALSE(CompatibilityTable::exists(a, *db));
    EXPECT_FALSE(compatibleUUID(*mock, a));
    EXPECT_FALSE(compatibility(*mock, b));
    EXPECT_TRUE(CompatibilityTable::pairs(*db).empty());

    setCompatible(*mock, a, b);
    setCompatible(*mock, a, d); // updates the row
    setCompatible(*mock, c, d);
    EXPECT_EQ(number("SELECT count(*) FROM Compatability"), 2);
    EXPECT_EQ(compatibleUUID(*mock, a), d);
    EXPECT_EQ(CompatibilityTable::query(a, *db), (Compatibility{{}, {d}}));
    EXPECT_EQ(compatibility(*mock, d), (Compatibility{{}, {a, c}}));
    EXPECT_FALSE(compatibleUUID(*mock, d));
    // The new value comes first and the key second, the reverse of setCompatible and
    // updateCompatible.
    EXPECT_TRUE(CompatibilityTable::update(d, a, *db)); // same value, one row changed
    updateCompatible(*mock, b, a);                     // no row: nothing
    EXPECT_FALSE(CompatibilityTable::exists(b, *db));
    EXPECT_THROW(CompatibilityTable::insert(a, b, *db), Support::ReferenceDatabaseError);

    // Texts that are no UUID, or another letter case, are left out or not found.
    exec("INSERT INTO Compatability VALUES ('" + UUID().uuidString() + "', 'junk')");
    exec("INSERT INTO Compatability VALUES (lower('" + b.uuidString() + "'), '" + a.uuidString() + "')");
    EXPECT_FALSE(CompatibilityTable::exists(b, *db));
    const auto pairs = CompatibilityTable::pairs(*db);
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[2].size(), 1u);
    EXPECT_EQ(pairs[3], (std::vector<UUID>{b, a}));
    EXPECT_EQ(CompatibilityTable::queryAll(*db).size(), 4u);

    CompatibilityTable::deleteItem(Compatibility{{}, {}}, *db);
    // The second list names keys: rows a and c go, so four rows become two, while the empty
    // request before it removed none.
    CompatibilityTable::deleteItem(Compatibility{{}, {a, c}}, *db);
    EXPECT_EQ(number("SELECT count(*) FROM Compatability"), 2);

    EXPECT_THROW(CompatibilityTable::exists(Compatibility{}, *db), std::logic_error);
    EXPECT_THROW(CompatibilityTable::getNameDictionary(*db), std::logic_error);
    dropCompatibilityTable(*mock);
    EXPECT_FALSE(compatibilityTableExists(*mock));
    mock->databaseValue.reset();
    EXPECT_THROW(compatibleUUID(*mock, a), Support::ReferenceDatabaseError);
}
