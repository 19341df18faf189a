/*
 * Checks how a line type is resolved against the stored ones, how it is written together with its
 * usage columns, and how its deletion spreads to template types, spectrum templates and libraries.
 * Calls go through mock, and the outcome is read back through db or from captured log lines.
 * Resolving tries the uuid first, then the molecule, then the descriptive string, and adds a
 * record only when none of them matches. The deletion test creates the template tables itself,
 * because the fixture sets up only the line type, library and compatibility tables.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Chemistry/tables/CompatibilityTable.hpp"
#include "Chemistry/tables/LineTypeLibraryTable.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"
#include "Chemistry/database/ReferenceDatabase+LineTypes.hpp"
#include "Chemistry/catalogs/UUIDArray.hpp"
#include "TestLog/LogCapture.hpp"
#include "../ReferenceTablesFixture.hpp"

using namespace Chemistry;
using Support::UUID;

namespace {

using Names = std::pair<std::string, std::string>;

// The descriptive string is filled in as well as the molecule, since resolving can fall back on
// it. A new record gets its own uuid, so two calls with the same formula give distinct line types.
LineType lineTypeOf(const char* formula, Support::IonType ionType = Support::IonType::cation) {
    LineType l;
    l.molecule = Molecule::ofDescriptiveString(formula, 0);
    l.descriptiveString = formula;
    l.ionType = ionType;
    l.mass = l.molecule.mass();
    return l;
}

// Compares whole lines, so the expected text has to match the message exactly, including leading
// spaces.
bool logged(const TestLog::LogCapture& log, const std::string& line) {
    const auto lines = log.lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

class ReferenceLineTypes : public ReferenceTables {
protected:
    // The base SetUp runs first because the tables are created on the db it provides.
    // CompatibilityTable is needed even by tests that put nothing in it, as insertOrUpdate
    // consults it.
    void SetUp() override {
        ReferenceTables::SetUp();
        LineTypeTable::create(*db);
        LineTypeTable::addMissingColumns(*db);
        LineTypeLibraryTable::create(*db);
        CompatibilityTable::create(*db);
    }
    // A library row holding the member list.
    void storeLibrary(const UUID& uuid, const std::vector<UUID>& members, const char* name = "L") {
        // The values are positional and must keep to the table's column order. The identifier is
        // derived from the name, for example "first" gives "first-id", so differently named
        // libraries do not share one.
        SQLite::Statement s(*db, "INSERT INTO LineTypeLibrary VALUES (?, '', ?, NULL, ?, 3.2, 5, 0, 0, 0,"
                                 " '2020-01-01T00:00:00.000', '', ?, 1, NULL, 'Default', NULL, '', 0)");
        s.bind(1, uuid.uuidString());
        s.bind(2, name);
        s.bind(3, std::string(name) + "-id");
        const auto blob = UUIDArray{members}.blobValue();
        s.bind(4, blob.data(), static_cast<int>(blob.size()));
        s.exec();
    }
    // A missing row and an empty member list both give an empty result.
    std::vector<UUID> members(const UUID& library) {
        for (auto& [uuid, list] : LineTypeLibraryTable::lineTypeLists(*db))
            if (uuid == library) return list;
        return {};
    }
};

TEST_F(ReferenceLineTypes, ResolveFindsOrAddsInOrder) {
    // The debug level lets this test capture messages below info as well; the capture has to exist
    // before the calls it observes.
    TestLog::LogCapture log("Chemistry", spdlog::level::debug);
    const LineType stored = lineTypeOf("H!L2!NO");
    LineTypeTable::insert(stored, *db);

    // A stored uuid gives the record unchanged, nothing written.
    LineType sameUUID = stored;
    // The note exists only in the object passed in. Getting it back shows that resolve returns the
    // argument itself and does not reload the stored row.
    sameUUID.note = "changed";
    EXPECT_EQ(resolve(*mock, sameUUID, std::nullopt, std::nullopt)->note, "changed");

    // Another record of the same ordered formula resolves to the stored one.
    const auto byMolecule = resolve(*mock, lineTypeOf("HOH"), std::nullopt, std::nullopt);
    ASSERT_TRUE(byMolecule);
    EXPECT_EQ(byMolecule->uuid, stored.uuid);

    // Two candidates: ambiguous, nothing inserted.
    LineType twin = lineTypeOf("H!L2!NO");
    LineTypeTable::insert(twin, *db);
    LineType third = lineTypeOf("HHO");
    third.shortName = "lye";
    // No value is returned and third is not added: picking one of the two candidates would be
    // arbitrary. The log line uses the short name and, in brackets, the step that was undecided.
    EXPECT_FALSE(resolve(*mock, third, std::nullopt, std::nullopt));
    EXPECT_TRUE(logged(log, "ambiguous line type lye (molecule)"));
    EXPECT_FALSE(LineTypeTable::exists(third.uuid, *db));

    // Nothing matches: added with the library and template as its users.
    const LineType fresh = lineTypeOf("KCl");
    // Only a library label is passed, so the new row records a library user and its template names
    // stay absent.
    const auto added = resolve(*mock, fresh, CatalogLabel{"Lib", "lib"}, std::nullopt);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->uuid, fresh.uuid);
    EXPECT_EQ(LineTypeTable::libraryNamesAndIdentifiers(fresh.uuid, *db),
              Names("Lib", "lib"));
    EXPECT_FALSE(LineTypeTable::templateNamesAndIdentifiers(fresh.uuid, *db));
    EXPECT_TRUE(logged(log, "added new line type " + fresh.formula()));

    // Unknown structures are found by their descriptive string last.
    LineType unknown;
    unknown.unknownStructure = true;
    unknown.descriptiveString = "tar";
    LineTypeTable::insert(unknown, *db);
    LineType other;
    other.unknownStructure = true;
    other.descriptiveString = "tar";
    // The molecules differ, so only the shared text "tar" can lead from other to unknown.
    other.molecule = Molecule::ofDescriptiveString("Xe", 0);
    EXPECT_EQ(resolve(*mock, other, std::nullopt, std::nullopt)->uuid, unknown.uuid);
    EXPECT_EQ(lineTypesMatching(*mock, other)->front().uuid, unknown.uuid);
    EXPECT_FALSE(lineTypesMatching(*mock, std::nullopt));
}

TEST_F(ReferenceLineTypes, InsertOrUpdateWritesUsageAndHonoursCompatibility) {
    TestLog::LogCapture log("Chemistry", spdlog::level::info);
    LineType l = lineTypeOf("CO");
    // The target of this entry is not stored as a line type; having an entry for the uuid is
    // enough to stop the write.
    CompatibilityTable::insert(l.uuid, UUID(), *db);
    // Returns true although no row is written: a line type with a compatible substitute counts as
    // handled.
    EXPECT_TRUE(insertOrUpdate(*mock, l));
    EXPECT_FALSE(LineTypeTable::exists(l.uuid, *db));
    EXPECT_TRUE(logged(log, "Compatible type exist for " + l.formula()));

    LineType m = lineTypeOf("N!L2!N");
    EXPECT_TRUE(insertOrUpdate(*mock, m));
    // Without usage info, an insert leaves an empty string in the names column, not NULL.
    EXPECT_EQ(scalar("SELECT libraryNames FROM LineType"), "");
    m.info = LineTypeInfo{Support::Date::now(), 1, {"A", "B"}, {"a", "b"}, {"T"}, {"t"}};
    EXPECT_TRUE(insertOrUpdate(*mock, m));
    // Lists are joined with commas, so {"A", "B"} is stored as A,B. The bar only separates the two
    // columns in this query.
    EXPECT_EQ(scalar("SELECT libraryNames || '|' || templatesIdentifiers FROM LineType"), "A,B|t");
    m.info.reset();
    // Missing info means "leave the usage columns alone", not "clear them"; otherwise saving an
    // object without info would erase its users.
    EXPECT_TRUE(insertOrUpdate(*mock, m));
    EXPECT_EQ(scalar("SELECT libraryNames FROM LineType"), "A,B"); // kept without info

    refreshAllLineTypes(*mock);
    EXPECT_EQ(scalar("SELECT libraryNames FROM LineType"), "A,B"); // written back from the info read
    const LineType o = lineTypeOf("O");
    insert(*mock, o);
    // insert never turns into an update: a second record with the same uuid is an error, unlike
    // with insertOrUpdate.
    EXPECT_THROW(insert(*mock, o), Support::ReferenceDatabaseError);
    EXPECT_EQ(lineType(*mock, o.uuid)->uuid, o.uuid);
    // m and o are stored; the first line type was held back by its compatibility entry.
    EXPECT_EQ(allLineTypes(*mock)->size(), 2u);
    // An empty request and a request that finds nothing both give no value, not an empty list.
    EXPECT_FALSE(lineTypes(*mock, {}));
    EXPECT_FALSE(lineTypes(*mock, {UUID()}));

    // Has to be the last step, because the mock has no database to work on from here.
    mock->databaseValue.reset();
    EXPECT_THROW(insertOrUpdate(*mock, m), Support::ReferenceDatabaseError);
}

TEST_F(ReferenceLineTypes, DeletionCleansTemplatesAndLibraries) {
    // The two template tables in the columns the deletion uses.
    exec("CREATE TABLE SpectrumTemplateTable (uuid TEXT PRIMARY KEY NOT NULL, templateTypes BLOB,"
         " revision INTEGER NOT NULL, build INTEGER NOT NULL, lastSaved TEXT NOT NULL)");
    exec("CREATE TABLE TemplateType (uuid TEXT PRIMARY KEY NOT NULL, lineTypeUUID TEXT NOT NULL,"
         " build INTEGER NOT NULL, updatedAt TEXT NOT NULL)");
    const LineType a = lineTypeOf("CO"), b = lineTypeOf("N!L2!N"), c = lineTypeOf("O!L2!N");
    for (const auto* l : {&a, &b, &c}) LineTypeTable::insert(*l, *db);
    // Template types link a line type to a spectrum template: the template's blob lists typeOfA
    // and typeOfC, and their rows name a and c.
    const UUID typeOfA, typeOfC, spectrumTemplate, first, second;
    exec("INSERT INTO TemplateType VALUES ('" + typeOfA.uuidString() + "', '" + a.uuid.uuidString() + "', 0, '')");
    exec("INSERT INTO TemplateType VALUES ('" + typeOfC.uuidString() + "', '" + c.uuid.uuidString() + "', 0, '')");
    {
        SQLite::Statement s(*db, "INSERT INTO SpectrumTemplateTable VALUES (?, ?, 1, 0, '')");
        s.bind(1, spectrumTemplate.uuidString());
        const auto blob = UUIDArray{{typeOfA, typeOfC}}.blobValue();
        s.bind(2, blob.data(), static_cast<int>(blob.size()));
        s.exec();
    }
    // Holds a twice, to show that both entries go. The second library does not contain a, which
    // shows what happens to libraries the deletion does not concern.
    storeLibrary(first, {a.uuid, b.uuid, a.uuid, c.uuid}, "first");
    storeLibrary(second, {c.uuid, c.uuid}, "second");

    // A failing statement anywhere leaves every table as it was.
    const auto before = dump("LineType") + dump("LineTypeLibrary") + dump("TemplateType") +
                        dump("SpectrumTemplateTable");
    // The trigger refuses the delete of a's own row, so anything already done to templates and
    // libraries in the same call has to be undone.
    exec("CREATE TEMP TRIGGER inject BEFORE DELETE ON LineType WHEN OLD.uuid = '" + a.uuid.uuidString() +
         "' BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    EXPECT_THROW(deleteLineType(*mock, a), Support::ReferenceDatabaseError);
    EXPECT_EQ(dump("LineType") + dump("LineTypeLibrary") + dump("TemplateType") + dump("SpectrumTemplateTable"),
              before);
    exec("DROP TRIGGER inject");

    deleteLineType(*mock, a);
    EXPECT_FALSE(LineTypeTable::exists(a.uuid, *db));
    EXPECT_EQ(number("SELECT count(*) FROM TemplateType"), 1);
    // Removing a from {a, b, a, c} leaves the others in their order.
    EXPECT_EQ(members(first), (std::vector<UUID>{b.uuid, c.uuid}));
    EXPECT_EQ(members(second), (std::vector<UUID>{c.uuid})); // every library is rewritten, once each
    // The rewrite raises the revision from 5 to 6 even though a was never a member here.
    EXPECT_EQ(LineTypeLibraryTable::revision(second, *db), 6);
    // The template that listed typeOfA is rewritten too, and its revision goes from 1 to 2.
    EXPECT_EQ(number("SELECT revision FROM SpectrumTemplateTable"), 2);
    // The bytes are copied into a vector inside the lambda because the column pointer belongs to
    // the statement, which ends with it.
    EXPECT_EQ(UUIDArray::fromBlob([&] {
                  SQLite::Statement s(*db, "SELECT templateTypes FROM SpectrumTemplateTable");
                  s.executeStep();
                  const auto* bytes = static_cast<const uint8_t*>(s.getColumn(0).getBlob());
                  return std::vector<uint8_t>(bytes, bytes + s.getColumn(0).getBytes());
              }())->uuids,
              (std::vector<UUID>{typeOfC}));

    // Without the template tables the libraries are still cleaned.
    exec("DROP TABLE TemplateType");
    // One missing template table must not stop the deletion. c was the only member of second, so
    // its list ends up empty.
    deleteLineTypes(*mock, std::vector<LineType>{c});
    EXPECT_EQ(members(first), (std::vector<UUID>{b.uuid}));
    EXPECT_TRUE(members(second).empty());
}
