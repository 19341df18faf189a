/*
 * Checks that a database of an older layout is brought up to version 33. The Migration fixture
 * writes a current database with one line type and one cluster type, then has a Python script turn
 * it back to the wanted version; the test connects an AppDatabase to it and calls migrate(). The
 * parameterized test covers each starting version that has a step and compares the columns with
 * migratedColumns. The other tests cover versions without a step, a missing connection, a failing
 * step, a half-applied step and an unreadable file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SQLiteCpp/Statement.h>

#include "Chemistry/clusters/ClusterType.hpp"
#include "Chemistry/elements/Molecule.hpp"
#include "Chemistry/tables/ClusterTypeTable.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"
#include "ReferenceFiles.hpp"
#include "Support/storage/ReferenceDatabaseError.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/database/AppDatabase.hpp"
#include "app/database/UserVersion.hpp"

using namespace Corvale;
using Support::UUID;

namespace {

// Fixed identifiers, so that the tests can find the stored rows again. moleculeID is the
// clusterUUID of the stored cluster type, with no line type behind it.
const UUID lineTypeID = *UUID::parse("0B4A1E2C-7D1F-4C55-9E0A-2B3C4D5E6F70");
const UUID clusterTypeID = *UUID::parse("1C5B2F3D-8E20-4D66-AF1B-3C4D5E6F7081");
const UUID moleculeID = *UUID::parse("2D6C3A4E-9F31-4E77-B02C-4D5E6F708192");

// What the migration must leave: one row per column of its steps.
struct ExpectedColumn {
    int step; // the version whose step adds it
    const char* table;
    const char* column;
    bool notNull;
    const char* defaultValue; // "" for none
};
// A step is numbered by the version it starts from: step 23 leads to version 24, and step 32 ends
// at 33. Default values are SQL text as SQLite reports it, so "''" is an empty string default,
// while "" means no default. The columns that are not null carry a default, which SQLite demands
// when such a column is added to a table.
const std::vector<ExpectedColumn> migratedColumns{
    {23, "ClusterType", "cluster", true, "''"},
    {24, "SpectrumTemplateTable", "notes", false, ""},
    {25, "TargetTable", "type", true, "0"},
    {25, "TargetTable", "solventID", false, ""},
    {25, "TargetTable", "solute1ID", false, ""},
    {25, "TargetTable", "solute1Molarity", false, ""},
    {25, "TargetTable", "solute2ID", false, ""},
    {25, "TargetTable", "solute2Molarity", false, ""},
    {25, "TargetTable", "solute3ID", false, ""},
    {25, "TargetTable", "solute3Molarity", false, ""},
    {25, "TargetTable", "references", false, ""},
    {26, "LineType", "isMainIsotopologue", false, ""},
    {27, "LineType", "mainIsotopologue", false, ""},
    {28, "LineType", "orderedChemicalFormula", true, "''"},
    {28, "LineType", "smiles", false, ""},
    {28, "LineType", "inChI", false, ""},
    {29, "LineType", "isDefault", true, "0"},
    {30, "ClusterType", "isDefault", true, "0"},
    {30, "CompositionType", "isDefault", true, "0"},
    {30, "TargetTable", "isDefault", true, "0"},
    {30, "TemplateType", "isDefault", true, "0"},
    {30, "ClusterTypeLibrary", "isDefault", true, "0"},
    {30, "CompositionTypeLibraryTable", "isDefault", true, "0"},
    {30, "LineTypeLibrary", "isDefault", true, "0"},
    {30, "SpectrumTemplateTable", "isDefault", true, "0"},
    {31, "AuxiliaryDefinitionTable", "minimumNoise", false, ""},
    {31, "AuxiliaryDefinitionTable", "fixedGainRecording", true, "1"},
    {32, "AuxiliaryDefinitionTable", "isReferenceForAlternateTarget", true, "0"},
};

struct ColumnInfo {
    bool present = false;
    bool notNull = false;
    std::string defaultValue;
};

// table_info gives one row per column: 1 is the name, 3 the not-null flag, 4 the default as SQL
// text. An unknown table gives no rows and so reads as a column that is not present.
ColumnInfo columnInfo(SQLite::Database& db, const std::string& table, const std::string& column) {
    SQLite::Statement s(db, "PRAGMA table_info(\"" + table + "\")");
    while (s.executeStep())
        if (s.getColumn(1).getString() == column)
            return {true, s.getColumn(3).getInt() != 0, s.getColumn(4).isNull() ? "" : s.getColumn(4).getString()};
    return {};
}

// A missing row and a null value both come back as the word NULL, which keeps them apart from a
// stored empty string.
std::string text(SQLite::Database& db, const std::string& sql) {
    SQLite::Statement s(db, sql);
    return s.executeStep() && !s.getColumn(0).isNull() ? s.getColumn(0).getString() : std::string("NULL");
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class Migration : public ReferenceFiles::SupportDirectory {
  protected:
    // A database of the current layout with one line type and one cluster
    // type, turned into version `version` by the fixture script.
    std::filesystem::path fixture(int version, const std::string& options = "") {
        const auto path = root / ("v" + std::to_string(version) + ".sqlite");
        ReferenceFiles::makeCurrentDatabase(path, [](const Support::MockAppDataBase& database) {
            auto& db = *database.connection();
            Chemistry::LineType lineType;
            lineType.uuid = lineTypeID;
            lineType.molecule = Chemistry::Molecule::ofDescriptiveString("NaOH", 0);
            lineType.descriptiveString = "NaOH";
            Chemistry::LineTypeTable::insert(lineType, db);
            Chemistry::ClusterType clusterType;
            clusterType.uuid = clusterTypeID;
            clusterType.clusterUUID = moleculeID;
            clusterType.name = "water cluster";
            Chemistry::ClusterTypeTable::insert(clusterType, db);
        });
        // A failed script run is reported with its output but does not stop here, as ASSERT cannot
        // be used in a function that returns a value; the caller still gets the path.
        int status = 0;
        const auto output = ReferenceFiles::python(
            "downgrade '" + path.string() + "' " + std::to_string(version) + " " + options, &status);
        EXPECT_EQ(status, 0) << output;
        return path;
    }
};

class MigrationFrom : public Migration, public ::testing::WithParamInterface<int> {};

TEST_P(MigrationFrom, EndsAtCurrentVersionWithEveryColumn) {
    const int version = GetParam();
    const auto path = fixture(version);
    {
        // Looks at the starting layout on its own connection, which the block closes before the
        // migration opens the file.
        SQLite::Database before(path.string());
        ASSERT_EQ(userVersion(before), version);
        if (version <= 23) EXPECT_FALSE(columnInfo(before, "ClusterType", "cluster").present);
        if (version <= 32)
            EXPECT_FALSE(columnInfo(before, "AuxiliaryDefinitionTable", "isReferenceForAlternateTarget").present);
    }
    AppDatabase database;
    database.connect(path);
    TestLog::LogCapture log("AppDatabase");
    EXPECT_EQ(database.migrate(), ReferenceMigrationResult::migrated);
    auto& db = *database.connection();
    EXPECT_EQ(userVersion(db), 33);
    for (const auto& expected : migratedColumns) {
        const auto info = columnInfo(db, expected.table, expected.column);
        EXPECT_TRUE(info.present) << expected.table << "." << expected.column;
        // A file at version 28, for example, has the columns of steps 23 to 27 already, so only
        // their presence is checked. Those of steps 28 to 32 come from the migration and must
        // match in not-null flag and default too.
        if (expected.step < version) continue; // kept from the file's own layout
        EXPECT_EQ(info.notNull, expected.notNull) << expected.table << "." << expected.column;
        EXPECT_EQ(info.defaultValue, expected.defaultValue) << expected.table << "." << expected.column;
    }
    const auto lines = log.lines();
    EXPECT_TRUE(contains(lines, "Current database version is " + std::to_string(version)));
    EXPECT_TRUE(contains(lines, " Database up to date (userVersion: 33)"));
    EXPECT_TRUE(contains(lines, " Added isReferenceForAlternateTarget columns to WaveformDefinitionTable"));
    // This check and the next work in both directions: the message must be there for early
    // versions and absent for later ones. Only a start at 23 adds cluster, while starts at 23 to
    // 28 rewrite the line types.
    EXPECT_EQ(contains(lines, " Added column cluster to ClusterTypeTable -> userVersion: 24"), version <= 23);
    EXPECT_EQ(contains(lines, " Updated all line types in databse"), version <= 28);
    const std::string clusterRow = " FROM ClusterType WHERE uuid = '" + clusterTypeID.uuidString() + "'";
    // A version 23 file has no cluster column, so for that start the migration has to fill it with
    // the identifier and leave molecule empty.
    EXPECT_EQ(text(db, "SELECT cluster" + clusterRow), moleculeID.uuidString());
    EXPECT_EQ(text(db, "SELECT molecule" + clusterRow), "");
    // The rewrite fills the ordered formula of line types stored before it existed.
    const auto stored = Chemistry::LineTypeTable::query(lineTypeID, db);
    ASSERT_TRUE(stored);
    EXPECT_EQ(text(db, "SELECT orderedChemicalFormula FROM LineType"),
              Chemistry::LineTypeTable::orderedFormula(stored->molecule));
}

// Range leaves out its end, so the starts are 23 to 32, one for each step.
INSTANTIATE_TEST_SUITE_P(Versions, MigrationFrom, ::testing::Range(23, 33));

TEST_F(Migration, VersionsOutsideTheStepsStayAsTheyAre) {
    // 22 lies below the first step and 33 is the final version. Both report upToDate, so that
    // result does not mean the file is at 33.
    for (const int version : {22, 33}) {
        const auto path = fixture(version);
        const auto before = ReferenceFiles::dump(path);
        AppDatabase database;
        database.connect(path);
        TestLog::LogCapture log("AppDatabase");
        EXPECT_EQ(database.migrate(), ReferenceMigrationResult::upToDate) << version;
        EXPECT_TRUE(contains(log.lines(), " Database up to date (userVersion: " + std::to_string(version) + ")"));
        EXPECT_EQ(ReferenceFiles::dump(path), before) << version;
    }
}

TEST_F(Migration, WithoutConnectionDoesNothing) {
    AppDatabase database;
    TestLog::LogCapture log("AppDatabase");
    EXPECT_EQ(database.migrate(), ReferenceMigrationResult::noConnection);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Migration, AFailedStepLeavesItsVersionAndNoneOfItsColumns) {
    const auto path = fixture(30, "break-30");
    AppDatabase database;
    database.connect(path);
    EXPECT_THROW(database.migrate(), Support::ReferenceDatabaseError);
    // A second connection sees only what was committed, so columns of a transaction that was
    // rolled back or is still open do not show.
    SQLite::Database after(path.string());
    EXPECT_EQ(userVersion(after), 30);
    for (const char* table : {"ClusterType", "CompositionType", "TargetTable", "TemplateType", "ClusterTypeLibrary",
                              "CompositionTypeLibraryTable", "LineTypeLibrary"})
        EXPECT_FALSE(columnInfo(after, table, "isDefault").present) << table;
}

TEST_F(Migration, AHalfAppliedStepGetsItsMissingColumns) {
    // Step 28 adds three columns; here the version number says 28 while part of the next layout is
    // there. SQLite refuses to add a column that exists, so the step must add just the absent
    // ones, among them smiles and inChI.
    const auto path = fixture(28, "half-28");
    AppDatabase database;
    database.connect(path);
    TestLog::LogCapture log("AppDatabase");
    EXPECT_EQ(database.migrate(), ReferenceMigrationResult::migrated);
    auto& db = *database.connection();
    EXPECT_TRUE(columnInfo(db, "LineType", "smiles").present);
    EXPECT_TRUE(columnInfo(db, "LineType", "inChI").present);
    const auto lines = log.lines();
    EXPECT_TRUE(contains(lines, " User version is 28, but the true database version at least 29"));
    // Added by the step itself, in its transaction.
    EXPECT_TRUE(contains(lines, " Added column smiles to LineTypeTable"));
    EXPECT_TRUE(contains(lines, " Added column inChI to LineTypeTable"));
    EXPECT_EQ(userVersion(db), 33);
}

TEST_F(Migration, AnUnreadableUserVersionIsAnError) {
    const auto path = root / "not-a-database.sqlite";
    // The temporary stream closes at the end of the statement, so the text is written before
    // connect. SQLite reads the header on first use, not on opening, so the error is expected from
    // migrate and connect must not throw.
    std::ofstream(path) << std::string(4096, 'x');
    AppDatabase database;
    database.connect(path);
    EXPECT_THROW(database.migrate(), Support::ReferenceDatabaseError);
}

} // namespace
