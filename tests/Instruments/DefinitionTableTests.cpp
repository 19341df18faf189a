/*
 * Runs the definition tables against an SQLite database in memory, from creating a table through
 * inserting, querying and updating rows to dropping it. A table must be created before rows go in,
 * and an artefact table is upgraded before its newer column is used. The electrode look-up goes
 * through a reference database held in static state, which the fixture clears after each test.
 */
#include <gtest/gtest.h>

#include "Instruments/tables/DefinitionTables.hpp"
#include "Instruments/tables/SpectrometerTables.hpp"
#include "Support/storage/MockAppDataBase.hpp"
#include "Support/storage/ReferenceDatabaseSQL.hpp"

using namespace Instruments;

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with an empty
// database. The mock holds the connection; db is only a plain pointer to it and becomes invalid
// once databaseValue is released.
class InMemoryDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        mock = std::make_shared<Support::MockAppDataBase>();
        mock->databaseValue = std::make_shared<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db = mock->databaseValue.get();
    }
    // The reference database outlives the fixture, so without this a later test would still find
    // the mock.
    void TearDown() override { ElectrodeDefinition::setReferenceDatabase(nullptr); }
    std::shared_ptr<Support::MockAppDataBase> mock;
    SQLite::Database* db = nullptr;
};

} // namespace

TEST_F(InMemoryDatabase, ElectrodeRows) {
    EXPECT_FALSE(ElectrodeDefinitionTable::tableExists(*db));
    ElectrodeDefinitionTable::create(*db);
    EXPECT_TRUE(ElectrodeDefinitionTable::tableExists(*db));
    // Creating a table twice throws, whereas dropping it twice, at the end of this test, is
    // accepted.
    EXPECT_THROW(ElectrodeDefinitionTable::create(*db), Support::ReferenceDatabaseError);
    EXPECT_TRUE(ElectrodeDefinitionTable::columnExists("index", *db));
    // Columns don't simply repeat the field names: the record has a name, but no column is called
    // that.
    EXPECT_FALSE(ElectrodeDefinitionTable::columnExists("name", *db));

    ElectrodeDefinition e(5, std::nullopt, 2, "Focus", "F3", "U", "V", ElectrodeType::focusing3V);
    ElectrodeDefinitionTable::insert(e, *db);
    // Insert doesn't replace a row: a uuid already stored throws.
    EXPECT_THROW(ElectrodeDefinitionTable::insert(e, *db), Support::ReferenceDatabaseError);
    const auto back = ElectrodeDefinitionTable::query(e.uuid, *db);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, e);
    EXPECT_EQ(back->uuid, e.uuid);
    // Equality passes over the index, so it is checked by itself. Unlike the JSON form, the table
    // keeps it.
    EXPECT_EQ(back->index, 2);
    EXPECT_EQ(back->type, ElectrodeType::focusing3V);

    auto changed = e;
    changed.name = "Focus 3";
    EXPECT_TRUE(ElectrodeDefinitionTable::update(changed, *db));
    // Update reports false for a record that isn't stored and doesn't insert it.
    EXPECT_FALSE(ElectrodeDefinitionTable::update(ElectrodeDefinition(), *db));
    // Names need not be unique. The query returns both rows and respects case, while the
    // dictionary has room for one uuid per name and keeps that of the electrode inserted first.
    ElectrodeDefinition twin(6, std::nullopt, 0, "Focus 3", "F", "U", "V", ElectrodeType::other);
    ElectrodeDefinitionTable::insert(twin, *db);
    EXPECT_EQ(ElectrodeDefinitionTable::query(std::string("Focus 3"), *db).size(), 2u);
    EXPECT_TRUE(ElectrodeDefinitionTable::query(std::string("focus 3"), *db).empty());
    EXPECT_EQ(ElectrodeDefinitionTable::getNameDictionary(*db).at("Focus 3"), e.uuid);
    // The list asks for one stored uuid twice and for an unknown one. The unknown is skipped and
    // the repeated one is returned twice, hence 2.
    EXPECT_EQ(ElectrodeDefinitionTable::query(std::vector{e.uuid, Support::UUID(), e.uuid}, *db).size(), 2u);

    // Stored codes without a case read as other; a bad uuid text reads under a fresh uuid.
    Support::ReferenceDatabaseSQL::executeSQL(
        *db, "INSERT INTO \"ElectrodeDefinition\" VALUES ('not-a-uuid', 1, 0, 'odd', 's', 'y', 'V', 7)");
    const auto all = ElectrodeDefinitionTable::queryAll(*db);
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(all.back().type, ElectrodeType::other);
    // A row whose uuid text can't be read still appears in queryAll but is left out of the name
    // dictionary.
    EXPECT_FALSE(ElectrodeDefinitionTable::getNameDictionary(*db).contains("odd"));
    // The lower-case text of a stored uuid is another key.
    EXPECT_TRUE(ElectrodeDefinitionTable::exists(e.uuid, *db));

    // Deleting a row that is already gone is no error.
    ElectrodeDefinitionTable::deleteItem(e, *db);
    ElectrodeDefinitionTable::deleteItem(e, *db);
    EXPECT_FALSE(ElectrodeDefinitionTable::exists(e.uuid, *db));
    ElectrodeDefinitionTable::drop(*db);
    ElectrodeDefinitionTable::drop(*db);
}

TEST_F(InMemoryDatabase, ElectrodeLookUp) {
    const Support::UUID uuid;
    // Without a reference database the two look-ups differ: loadElectrode returns nothing,
    // electrodeDefinition throws.
    EXPECT_FALSE(loadElectrode(uuid));
    EXPECT_THROW(electrodeDefinition(uuid), Support::ReferenceDatabaseError);
    ElectrodeDefinitionTable::create(*db);
    ElectrodeDefinition::setReferenceDatabase(mock);
    // Once a database is set, a missing row is an error for loadElectrode too, and its message
    // names the uuid.
    try {
        loadElectrode(uuid);
        FAIL();
    } catch (const Support::ReferenceDatabaseError& error) {
        EXPECT_STREQ(error.what(), ("Electrode with UUID " + uuid.uuidString() + " is not in data base").c_str());
    }
    ElectrodeDefinition e(1, uuid, 0, "a", "b", "c", "V", ElectrodeType::detectorV);
    mock->save<ElectrodeDefinitionTable>(e);
    EXPECT_EQ(electrodeDefinition(uuid).type, ElectrodeType::detectorV);
    // A reference database that has lost its connection counts as an error, not as having none
    // set. From here on db must not be used.
    mock->databaseValue.reset();
    EXPECT_THROW(loadElectrode(uuid), Support::ReferenceDatabaseError);
}

TEST_F(InMemoryDatabase, ArtefactRows) {
    ArtefactDefinitionTable::create(*db);
    // A newly created table lacks the amplitude column until the upgrade adds it, so the upgrade
    // has to come before the insert that stores 2.5.
    EXPECT_TRUE(ArtefactDefinitionTable::columnExists("artefactName", *db));
    EXPECT_FALSE(ArtefactDefinitionTable::columnExists("flatAmplitude", *db));
    upgradeInstrumentTables(*db);
    EXPECT_TRUE(ArtefactDefinitionTable::columnExists("flatAmplitude", *db));
    ArtefactRecord a{{}, std::make_shared<Waveforms::ArtefactDefinition>(Support::UUID(), "ring", 1e-6, 2e-6, 2.5f)};
    ArtefactDefinitionTable::insert(a, *db);
    const auto back = ArtefactDefinitionTable::query(a.artefact->uuid(), *db);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->artefact->name(), "ring");
    EXPECT_EQ(back->artefact->end(), 2e-6);
    EXPECT_EQ(back->artefact->flatAmplitude(), 2.5f);
    EXPECT_TRUE(ArtefactDefinitionTable::update(a, *db));
    EXPECT_EQ(ArtefactDefinitionTable::queryAll(*db).size(), 1u);
}
