/*
 * Tests how cluster and composition types and their libraries are stored in the reference
 * database. Two layers are used side by side: table classes that work on the raw connection, and
 * free functions that take the database object and report failures as ReferenceDatabaseError. The
 * cases write through one layer and read back through the other or by plain SQL, which shows the
 * stored form as well as the decoded one. Tables have to be created before use, and a type whose
 * uuid is in the compatibility table is accepted by a save without being stored.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Chemistry/tables/ClusterTypeLibraryTable.hpp"
#include "Chemistry/tables/ClusterTypeTable.hpp"
#include "Chemistry/tables/CompatibilityTable.hpp"
#include "Chemistry/tables/CompositionTypeLibraryTable.hpp"
#include "Chemistry/tables/CompositionTypeTable.hpp"
#include "Chemistry/database/ReferenceDatabase+ClusterTypes.hpp"
#include "Chemistry/database/ReferenceDatabase+CompositionType.hpp"
#include "../ReferenceTablesFixture.hpp"
#include "Support/storage/ReferenceDatabaseError.hpp"

using namespace Chemistry;
using Support::UUID;

namespace {

// The ion and cluster uuids keep their defaults, which are the same for types made here. Look-ups
// with one type's ion and cluster therefore find the others too, unless the molecule tells them
// apart.
ClusterType clusterTypeNamed(const std::string& name, std::optional<UUID> molecule = std::nullopt) {
    ClusterType t;
    t.name = name;
    t.moleculeUUID = molecule;
    t.color = Color::SystemColor::systemBlue;
    return t;
}

} // namespace

// Adds the cluster tables and the compatibility table to the base fixture. The composition tests
// use the base fixture directly and create their own tables.
class ReferenceClusterTypes : public ReferenceTables {
protected:
    void SetUp() override {
        ReferenceTables::SetUp();
        createClusterTypeTables(*mock);
        CompatibilityTable::create(*db);
    }
};

TEST_F(ReferenceClusterTypes, RowsWithoutKeyAndTheirLookUps) {
    const UUID molecule;
    ClusterType withMolecule = clusterTypeNamed("water", molecule);
    withMolecule.isDefault = true;
    const ClusterType without = clusterTypeNamed("bare");
    ClusterTypeTable::insert(withMolecule, *db);
    ClusterTypeTable::insert(without, *db);
    // A missing molecule is stored as empty text and not as NULL, and reading turns it back into
    // no value.
    EXPECT_EQ(scalar("SELECT molecule FROM ClusterType WHERE clusterName = 'bare'"), "");
    const auto back = ClusterTypeTable::query(withMolecule.uuid, *db);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->moleculeUUID, molecule);
    EXPECT_EQ(back->color, withMolecule.color);
    EXPECT_FALSE(ClusterTypeTable::query(without.uuid, *db)->moleculeUUID);
    // Passing no molecule means "rows without a molecule" and not "any molecule", so one of the
    // two rows matches.
    EXPECT_EQ(clusterTypes(*mock, without.ionUUID, without.clusterUUID, std::nullopt).size(), 1u);

    // An update keeps "isDefault".
    auto changed = withMolecule;
    changed.isDefault = false;
    changed.name = "wet";
    EXPECT_TRUE(ClusterTypeTable::update(changed, *db));
    EXPECT_TRUE(ClusterTypeTable::query(changed.uuid, *db)->isDefault);

    // Two rows of one uuid: not stored, both rewritten by an update, and a save adds no third.
    ClusterTypeTable::insert(changed, *db);
    EXPECT_FALSE(ClusterTypeTable::exists(changed.uuid, *db));
    EXPECT_TRUE(save(*mock, changed));
    EXPECT_EQ(number("SELECT count(*) FROM ClusterType WHERE uuid = '" + changed.uuid.uuidString() + "'"), 2);
    ClusterTypeTable::deleteItem(changed, *db);
    // Three rows minus the two that share the uuid leaves the "bare" one.
    EXPECT_EQ(number("SELECT count(*) FROM ClusterType"), 1);

    // Compatible uuids are not inserted.
    const ClusterType listed = clusterTypeNamed("listed");
    CompatibilityTable::insert(listed.uuid, UUID(), *db);
    // The save returns true although no row is written, so its result does not prove that the type
    // is stored.
    EXPECT_TRUE(save(*mock, listed));
    EXPECT_FALSE(clusterType(*mock, listed.uuid));
    EXPECT_THROW(ClusterTypeTable::getNameDictionary(*db), std::logic_error);
    EXPECT_FALSE(clusterTypes(*mock, std::vector<UUID>{UUID()}));
}

TEST_F(ReferenceClusterTypes, TypesOfLineTypesThroughTheAttachedDatabase) {
    const UUID ammonia;
    const ClusterType bare = clusterTypeNamed("bare"), bound = clusterTypeNamed("bound", ammonia);
    ClusterType otherIon = clusterTypeNamed("other ion");
    // Has the default cluster and no molecule, so just the ion keeps it out of the results below.
    otherIon.ionUUID = UUID();
    for (const auto& t : {bare, bound, otherIon}) ClusterTypeTable::insert(t, *db);
    // Nothing is attached yet, so the answer is an empty optional and not an error.
    EXPECT_FALSE(ClusterType::clusterTypes(bare.ionUUID, bare.clusterUUID, std::nullopt));

    attachReferenceDatabase(mock);
    // value() throws on an empty optional. The check for an empty list below therefore proves that
    // a database was asked and had no match, which differs from having no database.
    const auto names = [](const std::optional<std::vector<ClusterType>>& types) {
        std::vector<std::string> list;
        for (const auto& t : types.value()) list.push_back(t.name);
        return list;
    };
    EXPECT_EQ(names(ClusterType::clusterTypes(bare.ionUUID, bare.clusterUUID, std::nullopt)),
              std::vector<std::string>{"bare"});
    EXPECT_EQ(names(ClusterType::clusterTypes(bare.ionUUID, bare.clusterUUID, ammonia)),
              std::vector<std::string>{"bound"});
    EXPECT_TRUE(names(ClusterType::clusterTypes(bare.ionUUID, UUID(), std::nullopt)).empty());
    exec("DROP TABLE ClusterType");
    EXPECT_THROW(ClusterType::clusterTypes(bare.ionUUID, bare.clusterUUID, std::nullopt), Support::ReferenceDatabaseError);
    // The attachment is global and this fixture does not undo it, so the test has to detach the
    // database itself.
    attachReferenceDatabase(nullptr);
}

TEST_F(ReferenceClusterTypes, DataMoveOfTheOlderLayout) {
    // Builds the table without the cluster and isDefault columns, to stand for a database that has
    // yet to be migrated.
    exec("DROP TABLE ClusterType");
    exec("CREATE TABLE ClusterType (uuid TEXT NOT NULL, id INTEGER NOT NULL, createdOn TEXT NOT NULL,"
         " ion TEXT NOT NULL, molecule TEXT NOT NULL, \"group\" TEXT NOT NULL, clusterName TEXT NOT NULL,"
         " color BLOB NOT NULL, privateAccess INTEGER NOT NULL, build INTEGER NOT NULL, updatedAt TEXT NOT NULL)");
    const UUID row, moved;
    // The first row has a uuid in its molecule column and the second has empty text there, which
    // gives the move one row to change and one to leave.
    exec("INSERT INTO ClusterType VALUES ('" + row.uuidString() + "', 1, '', '', '" + moved.uuidString() +
         "', '', 'a', x'00', 0, 0, '')");
    exec("INSERT INTO ClusterType VALUES ('" + UUID().uuidString() + "', 2, '', '', '', '', 'b', x'00', 0, 0, '')");
    // The columns must be added before the move, which writes into the new cluster column.
    EXPECT_EQ(ClusterTypeTable::addMissingColumns(*db), (std::vector<std::string>{"cluster", "isDefault"}));
    ClusterTypeTable::moveMoleculeToCluster(*db);
    EXPECT_EQ(scalar("SELECT cluster || '|' || molecule FROM ClusterType WHERE id = 1"), moved.uuidString() + "|");
    // Joining with NULL would give NULL in SQL, so the bare "|" also shows that the added column
    // holds empty text.
    EXPECT_EQ(scalar("SELECT cluster || '|' || molecule FROM ClusterType WHERE id = 2"), "|"); // left as it was
}

TEST_F(ReferenceClusterTypes, LibrarySaveUpdatesMembersAndRollsBack) {
    const ClusterType a = clusterTypeNamed("a"), b = clusterTypeNamed("b");
    ClusterTypeTable::insert(a, *db);
    ClusterTypeTable::insert(a, *db); // a uuid with two rows
    ClusterTypeLibrary library;
    library.setName("Clusters");
    library.setIdentifier("clusters");
    library.setCatalogItems({a, b});

    // The contents of both tables are recorded before the failing save, so that a partial write to
    // either would show.
    const auto before = dump("ClusterType") + dump("ClusterTypeLibrary");
    // Makes the insert of b fail. Since a comes earlier in the list, work already done for it has
    // to be rolled back too.
    failWrites("ClusterType", "INSERT", "uuid", b.uuid.uuidString());
    EXPECT_THROW(save(*mock, library), Support::ReferenceDatabaseError);
    EXPECT_EQ(dump("ClusterType") + dump("ClusterTypeLibrary"), before);
    // The injected trigger must go, or the saves below would fail as well.
    exec("DROP TRIGGER inject_INSERT");

    save(*mock, library);
    save(*mock, library);
    EXPECT_EQ(number("SELECT count(*) FROM ClusterType"), 3); // a twice, b once: no row added per save
    EXPECT_EQ(ClusterTypeLibraryTable::revision(library.uuid(), *db), 1);
    const auto back = clusterTypeLibrary(*mock, library.uuid());
    ASSERT_TRUE(back);
    // Although a has two rows, it appears once among the members, so the count is two and not
    // three.
    EXPECT_EQ(back->catalogItems().size(), 2u);
    EXPECT_TRUE(clusterTypeLibraryNamed(*mock, "Clusters")->catalogItems().empty()); // by name: no members
    EXPECT_EQ(clusterTypeLibraryWithIdentifier(*mock, "clusters")->uuid(), library.uuid());

    deleteClusterTypes(*mock, {a.uuid});
    // Deleting a type also takes its uuid out of the library's member list, so no library keeps
    // pointing to a missing row. Both rows of a are gone, which leaves b.
    EXPECT_EQ(ClusterTypeLibraryTable::clusterTypeLists(*db).front().second, (std::vector<UUID>{b.uuid}));
    EXPECT_EQ(number("SELECT count(*) FROM ClusterType"), 1);
    deleteClusterTypeLibrary(*mock, library);
    EXPECT_FALSE(clusterTypeLibraries(*mock));
    // Creating the tables a second time is an error, so callers have to check for them first.
    EXPECT_THROW(createClusterTypeTables(*mock), Support::ReferenceDatabaseError);
}

TEST_F(ReferenceTables, CompositionTypesMatchStoreAndKeepTheirFloats) {
    createCompositionTypeTables(*mock);
    CompatibilityTable::create(*db);
    CompositionType ice = CompositionType::iceType1();
    // The float 0.1 has no exact binary form. It is stored as a double, shown as
    // 0.100000001490116, and converting that back gives the same float.
    ice.density = 0.1f;
    ice.dbID.reset();
    ice.idlColor = 7;
    insert(*mock, ice);
    EXPECT_EQ(scalar("SELECT density FROM CompositionType"), "0.100000001490116");
    EXPECT_EQ(scalar("SELECT dbID FROM CompositionType"), "NULL");
    const auto back = compositionType(*mock, ice.uuid);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->density, 0.1f);
    EXPECT_FALSE(back->dbID);
    EXPECT_EQ(back->idlColor, 7);
    EXPECT_EQ(back->color, ice.color);
    // Unlike the insert for cluster types, this one refuses a uuid that is already stored.
    EXPECT_THROW(insert(*mock, ice), Support::ReferenceDatabaseError);

    // Same name, dbID and density under another UUID: the stored one stands for it.
    CompositionType twin = ice;
    twin.uuid = UUID();
    // The description is not part of the match, so changing it still finds the stored type.
    twin.typeDescription = "other";
    EXPECT_EQ(matchOrInsert(*mock, twin).uuid, ice.uuid);
    // The next float above 0.1 is the smallest possible change. That it no longer matches shows
    // densities are compared exactly, without a tolerance.
    twin.density = std::nextafter(0.1f, 1.0f);
    EXPECT_EQ(matchOrInsert(*mock, twin).uuid, twin.uuid); // added
    EXPECT_EQ(compositionTypes(*mock, ice.name).size(), 2u);
    // The twin now matches its own row, so asking again adds nothing and the total stays at two.
    EXPECT_EQ(matchOrInsert(*mock, twin).uuid, twin.uuid);
    EXPECT_EQ(compositionTypes(*mock).size(), 2u);

    CompositionTypeLibrary library;
    library.setIdentifier("dust");
    library.setCatalogItems({ice, CompositionType::type4()});
    save(*mock, library);
    save(*mock, library);
    // The first save stores the library's revision and the second raises the stored one by one.
    // The object in memory keeps its old number.
    EXPECT_EQ(CompositionTypeLibraryTable::revision(library.uuid(), *db), library.revision() + 1);
    EXPECT_EQ(compositionTypeLibrary(*mock, library.uuid())->catalogItems().size(), 2u);
    EXPECT_EQ(compositionTypeLibraryWithIdentifier(*mock, "dust")->uuid(), library.uuid());
    EXPECT_EQ(compositionTypeLibraryIdentifiers(*mock).size(), 1u);

    const CompositionType listed = CompositionType::type5();
    CompatibilityTable::insert(listed.uuid, UUID(), *db);
    EXPECT_TRUE(save(*mock, listed));
    EXPECT_FALSE(compositionTypeExists(*mock, listed.uuid));
}

TEST_F(ReferenceClusterTypes, PerListDeletionsAndLibraryExistence) {
    const ClusterType a = clusterTypeNamed("a"), b = clusterTypeNamed("b"), c = clusterTypeNamed("c");
    ClusterTypeLibrary library;
    library.setCatalogItems({a, b, c});
    save(*mock, library);
    EXPECT_TRUE(exists(*mock, library));
    // The vector type is spelled out to choose the overload that takes types and not uuids.
    deleteClusterTypes(*mock, std::vector<ClusterType>{a, c});
    deleteClusterType(*mock, b);
    EXPECT_EQ(number("SELECT count(*) FROM ClusterType"), 0);
    // The library's row survives the loss of its members and is read back with an empty list.
    EXPECT_TRUE(clusterTypeLibrary(*mock, library.uuid())->catalogItems().empty());
    deleteClusterTypeLibrary(*mock, library);
    EXPECT_FALSE(exists(*mock, library));
}

TEST_F(ReferenceTables, CompositionLibraryWrappersByNameIdentifierAndIDLName) {
    createCompositionTypeTables(*mock);
    EXPECT_TRUE(compositionTypeTableExists(*mock));
    EXPECT_TRUE(compositionTypeLibraryTableExists(*mock));
    EXPECT_TRUE(compositionTypeLibraryColumnExists(*mock, "isDefault"));
    EXPECT_FALSE(compositionTypeColumnExists(*mock, "libraryName"));

    CompositionTypeLibrary beta, alpha, twin;
    beta.setName("beta");
    beta.setIdentifier("shared");
    beta.setNameIDL("BETA");
    alpha.setName("Alpha");
    alpha.setIdentifier("A");
    twin.setName("beta");
    twin.setIdentifier("shared");
    // The order of saving matters: beta and its twin share name and identifier, and the look-ups
    // below must return the row saved first.
    for (const auto* library : {&beta, &alpha, &twin}) save(*mock, *library);

    // By name and IDL name: the first row, with its members.
    EXPECT_EQ(compositionTypeLibraryNamed(*mock, "beta")->uuid(), beta.uuid());
    EXPECT_EQ(compositionTypeLibraryNamed(*mock, "beta")->catalogItems().size(), beta.catalogItems().size());
    EXPECT_EQ(compositionTypeLibraryWithIDLName(*mock, "BETA")->uuid(), beta.uuid());
    EXPECT_FALSE(compositionTypeLibraryNamed(*mock, "gamma"));
    const auto names = compositionTypeLibraryNames(*mock);
    // The list keeps both libraries called "beta", whereas the dictionary has room for one uuid
    // per name.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names.front().first, "Alpha");
    EXPECT_EQ(compositionTypeLibraryNameDictionary(*mock).at("beta"), beta.uuid()); // the earlier row

    // Exactly one row: an identifier two libraries share exists for neither.
    EXPECT_TRUE(compositionTypeLibraryExists(*mock, std::string("A")));
    EXPECT_FALSE(compositionTypeLibraryExists(*mock, std::string("shared")));
    EXPECT_TRUE(compositionTypeLibraryExists(*mock, alpha.uuid()));
    EXPECT_TRUE(exists(*mock, alpha));

    // Counted before the deletion, to show that removing a library leaves its member types stored.
    const auto members = number("SELECT count(*) FROM CompositionType");
    deleteCompositionTypeLibrary(*mock, alpha);
    EXPECT_FALSE(exists(*mock, alpha));
    EXPECT_EQ(number("SELECT count(*) FROM CompositionType"), members);
}
