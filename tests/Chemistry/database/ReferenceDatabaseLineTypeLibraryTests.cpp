/*
 * Exercises storing, listing, looking up, replacing and deleting line type libraries. The fixture
 * offers two ways into the same tables: mock, which the ReferenceDatabase functions take, and db,
 * the SQLite connection the table classes take, so a test can write through one and check through
 * the other. A library row holds its members as one blob of uuids in list order, while the line
 * types themselves are rows of LineType. The failure checks dump the tables, plant a trigger that
 * makes one chosen write fail, and expect equal dumps afterwards; the trigger must be dropped
 * before the same call can succeed.
 */
#include <gtest/gtest.h>

#include "Chemistry/clusters/ClusterTypeLibrary.hpp"
#include "Chemistry/tables/CompatibilityTable.hpp"
#include "Chemistry/tables/LineTypeLibraryTable.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"
#include "Chemistry/database/ReferenceDatabase+LineTypeLibrary.hpp"
#include "Chemistry/catalogs/UUIDArray.hpp"
#include "../ReferenceTablesFixture.hpp"

using namespace Chemistry;
using Support::UUID;

namespace {

// Nothing is stored here; a test inserts the result itself or hands it over inside a library. The
// mass is copied from the molecule because a library read by uuid returns its members ordered by
// mass.
LineType lineTypeOf(const char* formula) {
    LineType l;
    l.molecule = Molecule::ofDescriptiveString(formula, 0);
    l.mass = l.molecule.mass();
    return l;
}

} // namespace

class ReferenceLineTypeLibraries : public ReferenceTables {
protected:
    // The base SetUp has to come first, because it provides the mock and db used here.
    void SetUp() override {
        ReferenceTables::SetUp();
        createLineTypeTables(*mock);
        LineTypeTable::addMissingColumns(*db);
    }
    // Writes the row with plain SQL, so a test can set up duplicate names and repeated members
    // without relying on the functions it checks. Revision starts at 5, so one rewrite shows as 6
    // and an untouched row still reads 5.
    void storeLibrary(const UUID& uuid, const std::vector<UUID>& members, const std::string& name,
                      const std::string& identifier) {
        // VALUES names no columns, so its nineteen entries must follow the table's column order;
        // adding or moving a column means changing this statement too.
        SQLite::Statement s(*db, "INSERT INTO LineTypeLibrary VALUES (?, '', ?, NULL, ?, 3.2, 5, 0, 0, 0,"
                                 " '2020-01-01T00:00:00.000', '', ?, 1, NULL, 'Default', NULL, '', 0)");
        s.bind(1, uuid.uuidString());
        s.bind(2, name);
        s.bind(3, identifier);
        const auto blob = UUIDArray{members}.blobValue();
        s.bind(4, blob.data(), static_cast<int>(blob.size()));
        s.exec();
    }
    // Gives an empty list both for a library without members and for a uuid without a row, so an
    // empty result alone does not prove that the row exists.
    std::vector<UUID> members(const UUID& library) {
        for (auto& [uuid, list] : LineTypeLibraryTable::lineTypeLists(*db))
            if (uuid == library) return list;
        return {};
    }
};

TEST_F(ReferenceLineTypeLibraries, TablePairNamesAndIdentifiers) {
    EXPECT_TRUE(lineTypeLibraryTableExists(*mock));
    EXPECT_TRUE(lineTypeLibraryColumnExists(*mock, "clusterCatalogUUID"));
    // Creating the tables a second time is an error, whereas dropping them twice at the end of
    // this test is not.
    EXPECT_THROW(createLineTypeTables(*mock), Support::ReferenceDatabaseError);
    // A default-constructed UUID is a new one each time, which gives the four rows distinct keys.
    const UUID a, b, c, d;
    storeLibrary(a, {}, "gamma", "g");
    storeLibrary(b, {}, "Beta", "b");
    storeLibrary(c, {}, "alpha", "a");
    storeLibrary(d, {}, "alpha", "a2");
    // A fifth row whose uuid cannot be parsed. Its name would sort ahead of "alpha", so if it were
    // not skipped both the count of 4 and the first name would be wrong.
    exec("INSERT INTO LineTypeLibrary SELECT 'not-a-uuid', createdOn, 'aardvark', idlLibraryName, 'x', version,"
         " revision, privateAccess, isDefault, build, updatedAt, lastRevisedBy, NULL, catalogIsotopes,"
         " clusterCatalogUUID, clusterCatalogName, clusterCatalogNameIDL, clusterCatalogIdentifier,"
         " clusterCatalogRevision FROM LineTypeLibrary LIMIT 1");
    const auto names = lineTypeLibraryNames(*mock);
    ASSERT_EQ(names.size(), 4u);
    // The order ignores case: comparing bytes would put "Beta" before "alpha". The two equal names
    // come back as c, then d.
    EXPECT_EQ(names[0], std::make_pair(std::string("alpha"), c));
    EXPECT_EQ(names[1], std::make_pair(std::string("alpha"), d));
    EXPECT_EQ(names[2].first, "Beta");
    EXPECT_EQ(names[3].first, "gamma");
    // With a duplicate name the dictionary keeps the first entry of the list, here c rather than
    // d.
    EXPECT_EQ(lineTypeLibraryNameDictionary(*mock).at("alpha"), c);
    // Identifiers are not sorted by value: "g" leads because its row was inserted first, although
    // "a" would sort before it.
    EXPECT_EQ(lineTypeLibraryIdentifiers(*mock).front(), std::make_pair(std::string("g"), a));
    EXPECT_TRUE(LineTypeLibraryTable::exists(std::string("a"), *db));
    exec("UPDATE LineTypeLibrary SET libraryIdentifier = 'a' WHERE libraryIdentifier = 'a2'");
    EXPECT_FALSE(LineTypeLibraryTable::exists(std::string("a"), *db)); // two rows
    EXPECT_TRUE(lineTypeLibraryExists(*mock, a));
    // Without a matching row, setLineTypes reports false and revision gives no value; neither
    // throws.
    EXPECT_FALSE(LineTypeLibraryTable::setLineTypes({a}, UUID(), *db));
    EXPECT_FALSE(LineTypeLibraryTable::revision(UUID(), *db));

    // Guarded adders on an older layout.
    exec("CREATE TABLE old AS SELECT uuid, libraryName, lineTypes FROM LineTypeLibrary");
    // The copy made by CREATE TABLE AS has only the three selected columns, and it takes over the
    // original name so that the adder finds it.
    exec("DROP TABLE LineTypeLibrary");
    exec("ALTER TABLE old RENAME TO LineTypeLibrary");
    // The returned names are the columns added, in the order they were added.
    EXPECT_EQ(LineTypeLibraryTable::addMissingColumns(*db),
              (std::vector<std::string>{"isDefault", "privateAccess", "clusterCatalogUUID"}));
    // In SQL, joining with NULL gives NULL, so "00" shows that rows already present received 0 in
    // both new columns.
    EXPECT_EQ(scalar("SELECT isDefault || privateAccess FROM LineTypeLibrary LIMIT 1"), "00");
    // Running the adder again finds the columns in place and reports nothing, so it can be
    // repeated.
    EXPECT_TRUE(LineTypeLibraryTable::addMissingColumns(*db).empty());
    dropLineTypeTables(*mock);
    dropLineTypeTables(*mock);
    EXPECT_FALSE(lineTypeLibraryTableExists(*mock));
}

TEST_F(ReferenceLineTypeLibraries, ReplaceRewritesListsRowsAndTemplateTypes) {
    // Only the columns needed here are declared. SpectrumTemplateTable stays empty; the
    // replacement is checked through TemplateType.
    exec("CREATE TABLE SpectrumTemplateTable (uuid TEXT PRIMARY KEY NOT NULL, templateTypes BLOB,"
         " revision INTEGER NOT NULL, build INTEGER NOT NULL, lastSaved TEXT NOT NULL)");
    exec("CREATE TABLE TemplateType (uuid TEXT PRIMARY KEY NOT NULL, lineTypeUUID TEXT NOT NULL,"
         " build INTEGER NOT NULL, updatedAt TEXT NOT NULL)");
    const LineType a = lineTypeOf("CO"), b = lineTypeOf("N!L2!N"), c = lineTypeOf("O!L2!N"), x = lineTypeOf("Xe");
    for (const auto* l : {&a, &b, &c, &x}) LineTypeTable::insert(*l, *db);
    // The three libraries cover different cases: members to replace with one repeated, no member
    // to replace, and a list that already holds the replacement.
    const UUID withAB, onlyX, withCA, typeOfB;
    storeLibrary(withAB, {a.uuid, x.uuid, b.uuid, a.uuid}, "ab", "ab");
    storeLibrary(onlyX, {x.uuid}, "x", "x");
    storeLibrary(withCA, {c.uuid, a.uuid}, "ca", "ca");
    exec("INSERT INTO TemplateType VALUES ('" + typeOfB.uuidString() + "', '" + b.uuid.uuidString() + "', 0, '')");

    // A failure part-way leaves every table as it was.
    const auto before = dump("LineType") + dump("LineTypeLibrary") + dump("TemplateType");
    // The trigger fires when a template type is pointed at c, which is the very change the
    // replacement has to make for typeOfB.
    failWrites("TemplateType", "UPDATE", "lineTypeUUID", c.uuid.uuidString());
    EXPECT_THROW(replace(*mock, {a, b}, c.uuid), Support::ReferenceDatabaseError);
    EXPECT_EQ(dump("LineType") + dump("LineTypeLibrary") + dump("TemplateType"), before);
    exec("DROP TRIGGER inject_UPDATE");

    replace(*mock, {a, b}, c.uuid);
    // Both copies of a and the one b are removed, and c is appended once at the end: {a, x, b, a}
    // becomes {x, c}.
    EXPECT_EQ(members(withAB), (std::vector<UUID>{x.uuid, c.uuid}));
    EXPECT_EQ(members(withCA), (std::vector<UUID>{c.uuid, c.uuid})); // appended without looking
    EXPECT_EQ(LineTypeLibraryTable::revision(onlyX, *db), 5);        // not written
    EXPECT_EQ(LineTypeLibraryTable::revision(withAB, *db), 6);
    // The replaced line types lose their own rows as well, once nothing is meant to refer to them.
    EXPECT_FALSE(LineTypeTable::exists(a.uuid, *db));
    EXPECT_FALSE(LineTypeTable::exists(b.uuid, *db));
    EXPECT_EQ(scalar("SELECT lineTypeUUID FROM TemplateType"), c.uuid.uuidString());

    // An empty list of line types to replace leaves the library unwritten: the revision stays at
    // 6.
    replace(*mock, {}, c.uuid);
    EXPECT_EQ(LineTypeLibraryTable::revision(withAB, *db), 6);
}

TEST_F(ReferenceLineTypeLibraries, LibrariesWrittenWithTheirMembersInOneSavepoint) {
    LineType heavy = lineTypeOf("Xe"), light = lineTypeOf("H"), middle = lineTypeOf("C");
    auto library = std::make_shared<LineTypeLibrary>();
    library->setName("Lines");
    library->setIdentifier("lines");
    library->setVersion(3.2f);
    library->setRevision(40);
    // The list is deliberately out of mass order and names light twice, so that order and
    // repetition can both be checked after storing.
    library->setCatalogItems({heavy, light, middle, light});
    // An already stored member keeps its usage columns.
    LineTypeTable::insert(middle, {"Old"}, {"old"}, {}, {}, *db);

    // A failing member write leaves both tables as they were.
    const auto before = dump("LineType") + dump("LineTypeLibrary");
    // heavy stands ahead of light in the list, and the library row is part of the same call, so
    // equal dumps mean that no partial result remains.
    failWrites("LineType", "INSERT", "uuid", light.uuid.uuidString());
    EXPECT_THROW(insertOrUpdate(*mock, *library), Support::ReferenceDatabaseError);
    EXPECT_EQ(dump("LineType") + dump("LineTypeLibrary"), before);
    exec("DROP TRIGGER inject_INSERT");

    insertOrUpdate(*mock, *library);
    // Four list entries give three rows: light is written once despite being listed twice, and
    // middle was there already.
    EXPECT_EQ(number("SELECT count(*) FROM LineType"), 3);
    EXPECT_EQ(scalar("SELECT libraryNames FROM LineType WHERE uuid = '" + middle.uuid.uuidString() + "'"), "Old");
    // The float 3.2f is widened to a double before it is stored, and SQLite prints it with 15
    // significant digits. Narrowed again on reading, it equals 3.2f exactly.
    EXPECT_EQ(scalar("SELECT version FROM LineTypeLibrary"), "3.20000004768372");
    // NULL stands for the default cluster catalog: the column is empty, yet the library read back
    // below reports the default uuid.
    EXPECT_EQ(scalar("SELECT clusterCatalogUUID FROM LineTypeLibrary"), "NULL");
    const auto stored = LineTypeLibraryTable::lineTypeLists(*db);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().second, (std::vector<UUID>{heavy.uuid, light.uuid, middle.uuid, light.uuid}));

    const auto back = lineTypeLibrary(*mock, library->uuid());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), "Lines");
    EXPECT_EQ(back->version(), 3.2f);
    EXPECT_EQ(back->revision(), 40);
    EXPECT_EQ(back->source(), CatalogSource::dataBase);
    EXPECT_EQ(back->clusterCatalogUUID(), ClusterTypeLibrary::defaultUUID());
    const auto items = back->catalogItems();
    ASSERT_EQ(items.size(), 4u); // by mass, a repeated member twice
    EXPECT_EQ(items[0].uuid, light.uuid);
    EXPECT_EQ(items[1].uuid, light.uuid);
    EXPECT_EQ(items[3].uuid, heavy.uuid);
    // Reading the whole set does not sort the members, so heavy is still first, whereas the read
    // by uuid above puts light first.
    EXPECT_EQ(allLineTypeLibraries(*mock)->front()->catalogItems()[0].uuid, heavy.uuid); // stored order
    EXPECT_EQ(lineTypeLibraryWithIdentifier(*mock, "lines")->uuid(), library->uuid());
    // "lines" is the identifier; no IDL name was set, so this lookup must not fall back on another
    // column.
    EXPECT_FALSE(lineTypeLibraryWithIDLName(*mock, "lines"));
    EXPECT_EQ(lineTypeLibraryNamed(*mock, std::string("Lines"))->uuid(), library->uuid());
    EXPECT_FALSE(lineTypeLibraryNamed(*mock, std::nullopt));

    // Each update sets the stored revision + 1, whatever the object says.
    library->setRevision(0);
    library->setCatalogItems({light});
    insertOrUpdate(*mock, *library);
    insertOrUpdate(*mock, *library);
    // Two updates take the stored 40 to 41 and then 42; the 0 in the object is neither written nor
    // changed.
    EXPECT_EQ(LineTypeLibraryTable::revision(library->uuid(), *db), 42);
    EXPECT_EQ(library->revision(), 0);
    EXPECT_EQ(lineTypeLibrary(*mock, library->uuid())->catalogItems().size(), 1u);
    // The largest 64-bit value has no successor, so the increment must stop there while the update
    // still succeeds.
    exec("UPDATE LineTypeLibrary SET revision = 9223372036854775807");
    EXPECT_TRUE(LineTypeLibraryTable::update(*library, *db));
    EXPECT_EQ(LineTypeLibraryTable::revision(library->uuid(), *db), INT64_MAX); // stays at the largest value
    // A new library has no row, so update returns false and does not insert one.
    EXPECT_FALSE(LineTypeLibraryTable::update(LineTypeLibrary(), *db));

    deleteLineTypeLibrary(*mock, *library);
    EXPECT_FALSE(allLineTypeLibraries(*mock));
    // Deleting a library leaves its line types in place, including those that no library lists
    // now.
    EXPECT_EQ(number("SELECT count(*) FROM LineType"), 3);
}

TEST_F(ReferenceLineTypeLibraries, LibraryRowsWrittenByPythonRead) {
    // Opened read-only, so the reading code must manage without creating tables or adding columns.
    // The values expected below belong to this file and have to change with it.
    SQLite::Database file(fixturePath("reference-fixture.sqlite").string(), SQLite::OPEN_READONLY);
    const auto all = LineTypeLibraryTable::queryAll(file);
    ASSERT_EQ(all.size(), 1u);
    const auto& l = *all.front().library;
    EXPECT_EQ(l.name(), "Fixture");
    EXPECT_EQ(l.version(), 3.2f);
    EXPECT_EQ(l.revision(), 7);
    EXPECT_TRUE(l.isDefault());
    EXPECT_EQ(l.clusterCatalogUUID(), ClusterTypeLibrary::defaultUUID());
    // The missing member is left out, the others keep their stored order.
    const auto items = l.catalogItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].uuid, UUID::parse("7C9E6679-7425-40DE-944B-E07FC1F90AE7"));
    EXPECT_EQ(items[1].uuid, UUID::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
    // The compatibility table maps an old uuid to its substitute, here the line type that is also
    // the second member above.
    EXPECT_EQ(CompatibilityTable::compatibleUUID(*UUID::parse("00000000-0000-0000-0000-0000000000AA"), file),
              UUID::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
}
