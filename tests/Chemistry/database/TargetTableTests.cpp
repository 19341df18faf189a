/*
 * Checks how contaminations and targets are stored in SQLite and read back. The table classes work
 * on a connection, while functions such as insertOrUpdate take the mock database around it and
 * write a target together with its contaminations; both reach the same rows. A target row lists
 * its contaminations by uuid, and reading it looks the members up in the Contamination table. One
 * test reads a file filled by Python and another has Python read a file written here, so the
 * layout is checked in both directions.
 */
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Chemistry/tables/ContaminationTable.hpp"
#include "Chemistry/database/ReferenceDatabase+Contamination.hpp"
#include "Chemistry/database/ReferenceDatabase+Targets.hpp"
#include "Chemistry/tables/TargetTable.hpp"
#include "TestLog/LogCapture.hpp"
#include "../ReferenceTablesFixture.hpp"

using namespace Chemistry;
using Support::UUID;

namespace {

// Apart from specie, which serves a record built here, these are keys of rows in
// target-fixture.sqlite; powerLaw and oddCodes are members of metalTarget.
const UUID powerLaw = *UUID::parse("6B29FC40-CA47-1067-B31D-00DD010662DA");
const UUID oddCodes = *UUID::parse("9A5B3C2D-1E0F-4A8B-9C7D-6E5F4A3B2C1D");
const UUID specie = *UUID::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
const UUID metalTarget = *UUID::parse("D4F5A6B7-C8D9-4EAF-8B1C-2D3E4F5A6B7C");
const UUID iceTarget = *UUID::parse("1A2B3C4D-5E6F-4A0B-9C8D-7E6F5A4B3C2D");

// Each call gives the record a uuid of its own, so two calls with the same mass still make two
// rows. A species left out is stored as NULL.
Contamination contamination(double mass, std::optional<UUID> specieUUID = std::nullopt,
                            std::optional<UUID> referenceUUID = std::nullopt) {
    Contamination c;
    c.mass = mass;
    c.specieUUID = specieUUID;
    c.referenceSpecieUUID = referenceUUID;
    c.controlParameter = ControlParameter::energyDensity;
    c.contaminationModel = ContaminationModel::powerLaw;
    // 1e-300 and 3e300 lie outside the range of a 32-bit float, which would turn them into 0 and
    // infinity, so the round trip fails if the blob holds anything narrower than doubles.
    c.contaminationModelParameters = {0.5, 1.0, -2.0, 1e-300, 3e300};
    c.contaminationModelParametersSigma = {0.01};
    c.lowerThreshold = 2.5; // stored whether or not its flag is set
    return c;
}

// Returns a target whose stored form differs from its values in memory: revision 3 is saved as 4,
// and 500 millimolar as 0.5 molar. Each call makes new uuids for the target and its
// contaminations, so several foils can be stored side by side.
std::shared_ptr<Target> goldFoil() {
    auto t = std::make_shared<Target>();
    t->setName("Gold foil");
    t->setIdentifier("gold");
    t->setRevision(3);
    t->setMaterial("Au");
    t->setContaminations({contamination(27.98), contamination(39.1)});
    t->setSoluteID(1, Substance::glycine().id());
    t->setSoluteMolarity(1, Molarity(500, CustomUnits::UnitMolarConcentration::millimolar()));
    t->setReferences({UUID(), UUID()});
    return t;
}

// Runs the script on the database file and returns what it prints. Standard error is merged in
// with 2>&1, so a Python traceback reaches the caller's failure message. If popen fails the result
// is empty, which the caller's JSON parse rejects.
std::string pythonCheck(const std::filesystem::path& script, const std::filesystem::path& database) {
    const std::string command = "/usr/bin/python3 " + script.string() + " check " + database.string() + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

} // namespace

TEST_F(ReferenceTables, ContaminationRowsRoundTrip) {
    EXPECT_FALSE(ContaminationTable::tableExists(*db));
    ContaminationTable::drop(*db); // nothing to drop is no error
    ContaminationTable::create(*db);
    EXPECT_THROW(ContaminationTable::create(*db), Support::ReferenceDatabaseError);
    // Each entry reads name:type:notnull:pk, so uuid:TEXT:1:1 is a required text that forms the
    // primary key. The two species columns are the only ones that may be NULL.
    EXPECT_EQ(scalar("SELECT group_concat(name || ':' || type || ':' || \"notnull\" || ':' || pk, ' ') FROM "
                     "pragma_table_info('Contamination')"),
              "uuid:TEXT:1:1 id:INTEGER:1:0 mass:REAL:1:0 specieUUID:TEXT:0:0 referenceSpecieUUID:TEXT:0:0 "
              "controlParameter:INTEGER:1:0 contaminationModel:INTEGER:1:0 contaminationModelParameters:BLOB:1:0 "
              "contaminationModelParametersSigma:BLOB:1:0 hasLowerThreshold:INTEGER:1:0 lowerThreshold:REAL:1:0 "
              "hasUpperThreshold:INTEGER:1:0 upperThreshold:REAL:1:0 build:INTEGER:1:0 updatedAt:TEXT:1:0");

    const auto a = contamination(27.98, specie, UUID());
    const auto b = contamination(12.0);
    ContaminationTable::insert(a, *db);
    ContaminationTable::insert(b, *db);
    EXPECT_THROW(ContaminationTable::insert(a, *db), Support::ReferenceDatabaseError);
    // The id column is not a key: both rows carry -1, and the refused second insert of a has added
    // nothing.
    EXPECT_EQ(number("SELECT count(*) FROM Contamination WHERE id = -1"), 2);
    EXPECT_EQ(scalar("SELECT specieUUID FROM Contamination WHERE mass = 12"), "NULL");

    const auto back = ContaminationTable::query(a.uuid, *db);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->uuid, a.uuid);
    EXPECT_EQ(back->specieUUID, a.specieUUID);
    EXPECT_EQ(back->referenceSpecieUUID, a.referenceSpecieUUID);
    EXPECT_EQ(back->contaminationModelParameters, a.contaminationModelParameters); // bit for bit
    EXPECT_EQ(back->lowerThreshold, 2.5);
    EXPECT_FALSE(back->hasLowerThreshold);
    EXPECT_EQ(*back, a);

    const UUID missing;
    // Three uuids are asked for and two rows come back: the unknown one is left out and the
    // repeated one is returned twice.
    const auto listed = ContaminationTable::query(std::vector{a.uuid, missing, a.uuid}, *db);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].uuid, a.uuid);
    EXPECT_TRUE(ContaminationTable::query(std::vector<UUID>{}, *db).empty());
    // Both species uuids have to match. An absent reference species is not a wildcard: row a has
    // one, so the next call finds nothing.
    EXPECT_EQ(ContaminationTable::contaminations(specie, a.referenceSpecieUUID, *db).size(), 1u);
    EXPECT_TRUE(ContaminationTable::contaminations(specie, std::nullopt, *db).empty());
    EXPECT_EQ(ContaminationTable::contaminations(std::vector{specie, specie}, *db).size(), 2u);

    // Not stored: false, nothing written. Another row's uuid: that row is rewritten under the record's own uuid.
    EXPECT_FALSE(ContaminationTable::update(contamination(1.0), *db));
    auto moved = contamination(55.0);
    EXPECT_TRUE(ContaminationTable::update(moved, b.uuid, *db));
    EXPECT_FALSE(ContaminationTable::exists(b.uuid, *db));
    EXPECT_EQ(ContaminationTable::query(moved.uuid, *db)->mass, 55.0);
    // By now moved.uuid belongs to the former row b, so giving it to row a as well would make a
    // duplicate.
    EXPECT_THROW(ContaminationTable::update(moved, a.uuid, *db), Support::ReferenceDatabaseError); // primary key
    EXPECT_TRUE(ContaminationTable::updateSpecie(std::nullopt, a.uuid, *db));
    EXPECT_FALSE(ContaminationTable::query(a.uuid, *db)->specieUUID);

    ContaminationTable::deleteItems({a.uuid, missing}, *db);
    EXPECT_EQ(number("SELECT count(*) FROM Contamination"), 1);
}

// Reads rows that hold values outside the known cases. A code without a case becomes none and a
// text that is no uuid becomes an absent value, so one odd field does not lose the row.
TEST_F(ReferenceTables, ContaminationAndTargetRowsWrittenByPython) {
    SQLite::Database file(fixturePath("target-fixture.sqlite").string(), SQLite::OPEN_READONLY);
    const auto odd = ContaminationTable::query(oddCodes, file);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->controlParameter, ControlParameter::none); // stored 7
    EXPECT_EQ(odd->contaminationModel, ContaminationModel::none); // stored -1
    EXPECT_FALSE(odd->specieUUID);                                // "not a uuid"
    EXPECT_TRUE(odd->hasUpperThreshold);                          // stored 5

    const auto gold = TargetTable::query(metalTarget, file);
    ASSERT_TRUE(gold);
    const auto& t = *gold->library;
    EXPECT_EQ(t.name(), "Gold foil");
    EXPECT_EQ(t.version(), 3.2f);
    EXPECT_EQ(t.revision(), 4);
    EXPECT_TRUE(t.privateAccess());
    EXPECT_EQ(t.type(), TargetType::metal);
    EXPECT_EQ(t.material(), "Au");
    EXPECT_FALSE(t.serial());
    // Positions close up around the missing member: the row names three, and oddCodes, the third,
    // lands at index 1.
    const auto members = t.contaminations(); // the missing middle one is left out
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].uuid, powerLaw);
    EXPECT_EQ(members[0].contaminationModelParameters, (std::vector<double>{0.5, 1.25}));
    EXPECT_EQ(members[0].controlParameter, ControlParameter::energyDensity);
    EXPECT_EQ(members[1].uuid, oddCodes);
    EXPECT_EQ(t.references().size(), 1u);
    EXPECT_EQ(ChemistryTable::dateText(t.lastSaved()), "2024-02-29T23:59:58.125");

    const auto ice = TargetTable::queryIdentifier("ice", file);
    ASSERT_TRUE(ice);
    EXPECT_EQ(ice->library->uuid(), iceTarget);
    EXPECT_EQ(ice->library->type(), TargetType::ice);
    EXPECT_EQ(ice->library->solvent()->name, "Water");
    EXPECT_EQ(ice->library->solute(1)->name, "Glycine");
    EXPECT_EQ(ice->library->soluteMolarity(1)->value, 0.5);
    EXPECT_EQ(ice->library->soluteMolarity(1)->unit->symbol(), "M");
    EXPECT_FALSE(ice->library->soluteID(2)); // "not a uuid"
    EXPECT_TRUE(ice->library->contaminations().empty());
    EXPECT_TRUE(ice->library->references().empty());
    EXPECT_EQ(ice->library->info(), "frozen");
    // The comparison minds case: ice is stored, so ICE finds nothing.
    EXPECT_FALSE(TargetTable::queryIdentifier("ICE", file));
}

// create makes 14 columns and addMissingColumns the other ten, which gives 24. A target can only
// be inserted after both steps.
TEST_F(ReferenceTables, TargetTableLayoutAndAdders) {
    TargetTable::create(*db);
    EXPECT_EQ(number("SELECT count(*) FROM pragma_table_info('TargetTable')"), 14);
    EXPECT_THROW(TargetTable::insert(*goldFoil(), *db), Support::ReferenceDatabaseError); // columns missing
    EXPECT_EQ(number("SELECT count(*) FROM TargetTable"), 0);
    EXPECT_FALSE(TargetTable::addIsDefaultColumn(*db)); // there already
    EXPECT_FALSE(TargetTable::columnExists("SolventID", *db));
    EXPECT_EQ(TargetTable::addMissingColumns(*db),
              (std::vector<std::string>{"type", "solventID", "solute1ID", "solute1Molarity", "solute2ID",
                                        "solute2Molarity", "solute3ID", "solute3Molarity", "references", "serial"}));
    EXPECT_TRUE(TargetTable::addMissingColumns(*db).empty());
    EXPECT_EQ(number("SELECT count(*) FROM pragma_table_info('TargetTable')"), 24);
    EXPECT_EQ(scalar("SELECT dflt_value FROM pragma_table_info('TargetTable') WHERE name = 'type'"), "0");
}

TEST_F(ReferenceTables, TargetsWithTheirContaminations) {
    createTargetTables(*mock);
    const auto target = goldFoil();
    TestLog::LogCapture log("Chemistry", spdlog::level::info);
    insertOrUpdate(*mock, *target);
    EXPECT_EQ(number("SELECT revision FROM TargetTable"), 4); // one above the target's own 3
    EXPECT_EQ(target->revision(), 3);
    EXPECT_EQ(scalar("SELECT solute1Molarity FROM TargetTable"), "0.5"); // stored in molar
    EXPECT_EQ(scalar("SELECT serial FROM TargetTable"), "NULL");
    EXPECT_EQ(number("SELECT count(*) FROM Contamination"), 2);

    // This is a copy, so the changes reach the target only through setContaminations. The list
    // ends up with three entries but two different uuids.
    auto contaminations = target->contaminations();
    contaminations[0].mass = 28.0;
    contaminations.push_back(contaminations[0]); // listed twice: written once
    target->setContaminations(contaminations);
    target->setRevision(9); // the stored revision counts on from its own value
    insertOrUpdate(*mock, *target);
    insertOrUpdate(*mock, *target);
    // The insert stored 4 and the two updates make it 5 and then 6; the 9 set in memory has no
    // effect.
    EXPECT_EQ(number("SELECT revision FROM TargetTable"), 6);
    EXPECT_EQ(number("SELECT count(*) FROM Contamination"), 2);
    EXPECT_EQ(number("SELECT createdOn = '" + target->createdOn() + "' FROM TargetTable"), 1);
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), " inserted new target Gold foil"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), " updated target Gold foil"), lines.end());

    // The qualified name is needed because the local variable target hides the function.
    const auto back = Chemistry::target(*mock, target->uuid());
    ASSERT_TRUE(back);
    // Two rows feed three entries: the target's list keeps the repeated uuid, and its second copy
    // reads back with the same changed mass.
    ASSERT_EQ(back->contaminations().size(), 3u);
    EXPECT_EQ(back->contaminations()[2].mass, 28.0);
    EXPECT_EQ(back->soluteMolarity(1)->value, 0.5);
    EXPECT_EQ(back->references(), target->references());

    // A failure in a member write leaves both tables as they were.
    const auto targets = dump("TargetTable"), stored = dump("Contamination");
    const UUID poisoned;
    // Makes the INSERT fail for the one row with this reference species. That row comes last in
    // the lists below, so there is earlier work to undo.
    failWrites("Contamination", "INSERT", "referenceSpecieUUID", poisoned.uuidString());
    auto failing = target->contaminations();
    failing.push_back(contamination(77.0, std::nullopt, poisoned));
    target->setContaminations(failing);
    EXPECT_THROW(insertOrUpdate(*mock, *target), Support::ReferenceDatabaseError);
    // This target was not stored before, so neither its own row nor the good member of mass 78 may
    // stay behind.
    auto fresh = goldFoil();
    fresh->setContaminations({contamination(78.0), contamination(77.0, std::nullopt, poisoned)});
    EXPECT_THROW(insertOrUpdate(*mock, *fresh), Support::ReferenceDatabaseError);
    EXPECT_TRUE(dump("TargetTable") == targets);
    EXPECT_TRUE(dump("Contamination") == stored);

    deleteTarget(*mock, *target);
    EXPECT_FALSE(targetExists(*mock, target->uuid()));
    // Deleting a target removes its own row and leaves its contaminations stored.
    EXPECT_EQ(number("SELECT count(*) FROM Contamination"), 2);

    const auto first = goldFoil(), second = goldFoil();
    for (const auto& t : {first, second}) {
        t->setContaminations({});
        TargetTable::insert(*t, *db);
    }
    TargetTable::deleteItems(std::vector{first, second}, *db);
    EXPECT_EQ(number("SELECT count(*) FROM TargetTable"), 0);
    EXPECT_EQ(number("SELECT count(*) FROM Contamination"), 2);
}

TEST_F(ReferenceTables, TargetNamesIdentifiersAndContaminationMatching) {
    createTargetTables(*mock);
    for (const char* name : {"beta", "Alpha", "alpha", "beta"}) {
        // A new target in each pass has a new uuid, so the second beta becomes a row of its own
        // and not an update of the first.
        Target t;
        t.setName(name);
        t.setIdentifier("shared");
        insertOrUpdate(*mock, t);
    }
    std::vector<std::string> names;
    for (const auto& [name, uuid] : targetNames(*mock)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha", "beta", "beta"}));
    const auto dictionary = targetNameDictionary(*mock);
    // Four names make three keys; for beta the first entry of the sorted list wins, here index 2.
    EXPECT_EQ(dictionary.size(), 3u);
    EXPECT_EQ(dictionary.at("beta"), targetNames(*mock)[2].second);
    EXPECT_FALSE(targetExists(*mock, std::string("shared"))); // four rows share it
    // Unlike the check above, this look-up accepts a shared identifier and returns one of its
    // rows.
    EXPECT_EQ(targetWithIdentifier(*mock, "shared")->name(), "beta");
    EXPECT_EQ(targetNamed(*mock, std::string("alpha"))->name(), "alpha");
    EXPECT_FALSE(targetNamed(Support::MockAppDataBase(), std::nullopt)); // no connection needed

    // A contamination without species: inserted once, then matched by content.
    const auto first = storeContamination(*mock, contamination(30.0), *db);
    ASSERT_TRUE(first);
    EXPECT_EQ(storeContamination(*mock, *first, *db)->uuid, first->uuid); // stored uuid: returned unchanged
    EXPECT_EQ(number("SELECT count(*) FROM Contamination"), 1);
}

TEST_F(ReferenceTables, TargetRowsWrittenHereReadByPython) {
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    const auto path = std::filesystem::temp_directory_path() / ("targets-" + UUID().uuidString() + ".sqlite");
    const auto target = goldFoil();
    {
        // The mock holds the connection and goes out of scope with this block, so the file is
        // closed before Python opens it.
        auto file = std::make_shared<Support::MockAppDataBase>();
        file->databaseValue =
            std::make_shared<SQLite::Database>(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        createTargetTables(*file);
        insertOrUpdate(*file, *target);
    }
    const auto output = pythonCheck(fixturePath("make_target_fixture.py"), path);
    // Removed before the assertions, because a failed ASSERT returns at once and would leave the
    // file behind.
    std::filesystem::remove(path);
    // With exceptions turned off, text that is not JSON gives a discarded value, and the raw
    // output is then shown with the failure.
    const auto json = nlohmann::json::parse(output, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << output;
    const auto members = target->contaminations();
    ASSERT_EQ(json["contaminations"].size(), 2u);
    EXPECT_EQ(json["contaminations"][0]["uuid"], members[0].uuid.uuidString());
    EXPECT_EQ(json["contaminations"][0]["id"], -1);
    EXPECT_EQ(json["contaminations"][0]["parameters"].get<std::vector<double>>(),
              members[0].contaminationModelParameters);
    const auto& row = json["targets"][0];
    EXPECT_EQ(row["uuid"], target->uuid().uuidString());
    // A braced list of two strings makes a JSON array here. It would become an object only if
    // every element were itself a pair starting with a string.
    EXPECT_EQ(row["contaminations"], (nlohmann::json{members[0].uuid.uuidString(), members[1].uuid.uuidString()}));
    EXPECT_EQ(row["references"].size(), 2u);
    EXPECT_EQ(row["solute1Molarity"], 0.5);
}

TEST_F(ReferenceTables, ContaminationRecordsThroughTheDatabase) {
    EXPECT_THROW(upsertContamination(Support::MockAppDataBase(), contamination(1.0)), Support::ReferenceDatabaseError);
    ContaminationTable::create(*db);
    // An empty table gives no list at all, as opposed to an empty list.
    EXPECT_FALSE(allContaminations(*mock));
    const auto c = contamination(14.0, UUID());
    {
        TestLog::LogCapture log("Chemistry", spdlog::level::info);
        upsertContamination(*mock, c);
        upsertContamination(*mock, c);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{" inserted new contamination ?", " updated contamination ?"}));
    }
    auto sameContent = c.copy(false); // equal content, another uuid: a second row
    upsertContamination(*mock, sameContent);
    EXPECT_EQ(allContaminations(*mock)->size(), 2u);
    // The search goes by content, so it returns c even though the record searched for is in the
    // list too.
    EXPECT_EQ(firstContamination(sameContent, *allContaminations(*mock))->uuid, c.uuid);
    sameContent.contaminationModelParameters[0] = 0.25;
    EXPECT_FALSE(firstContamination(sameContent, {c}));
    EXPECT_FALSE(contamination(*mock, UUID()));

    // The record's own look-up: the database through the cache.
    Contamination::clearCache();
    attachReferenceDatabase(mock);
    // This look-up reads the row and fills the cache, which is why the record is still found after
    // the delete. Clearing the cache sends the next look-up to the table again.
    EXPECT_EQ(Contamination::contamination(c.uuid)->mass, 14.0);
    deleteContamination(*mock, c.uuid);
    EXPECT_TRUE(Contamination::contamination(c.uuid)); // answered from the cache
    Contamination::clearCache();
    EXPECT_FALSE(Contamination::contamination(c.uuid));
    exec("DROP TABLE Contamination");
    EXPECT_THROW(Contamination::save(c), Support::ReferenceDatabaseError);
    EXPECT_THROW(Contamination::contamination(c.uuid), Support::ReferenceDatabaseError); // nothing was cached
    // The attached database is shared state outside this fixture, so it is detached to keep later
    // look-ups from reaching this test's mock.
    attachReferenceDatabase(nullptr);
}
