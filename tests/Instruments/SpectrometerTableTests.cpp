/*
 * Checks that spectrometer definitions and their child records survive storage in SQLite, from
 * single column codes up to whole definitions. The fixture supplies a fresh in-memory database,
 * which the table classes take directly and the whole-definition functions reach through the mock.
 * Functions that take no database argument work on the one registered with
 * Spectrometer::setReferenceDatabase, so their results depend on whether a test has registered the
 * mock yet. Expected values are mostly read back with plain SQL, so that a writing mistake cannot
 * be hidden by a matching reading mistake. Other tests cover schema upgrades, rollback after a
 * failed save, and the conversion of dates and blobs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "Instruments/spectrometer/Spectrometer+Archive.hpp"
#include "Instruments/spectrometer/Spectrometer+CodingKeys.hpp"
#include "Instruments/spectrometer/Spectrometer+ReferenceDatabase.hpp"
#include "Instruments/tables/SpectrometerTables.hpp"
#include "Support/storage/MockAppDataBase.hpp"
#include "Support/storage/ReferenceDatabaseSQL.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using namespace Instruments;
namespace fs = std::filesystem;
using Support::ReferenceDatabaseError;

namespace {

// Shared set-up for tests that need a database. The mock owns the connection and db only borrows
// it, so a test that replaces or resets mock->databaseValue must also refresh db or stop using it
// and the SQL helpers below.
class SpectrometerDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        mock = std::make_shared<Support::MockAppDataBase>();
        // An in-memory SQLite database lives only as long as its connection, so each test starts
        // without tables and has to create the ones it needs.
        mock->databaseValue =
            std::make_shared<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db = mock->databaseValue.get();
    }
    // The reference database is registered on the class, not on an object. Without this reset, a
    // mock registered by one test would stay visible to the next, and checks that expect no
    // database would fail.
    void TearDown() override { Spectrometer::setReferenceDatabase(nullptr); }

    // Returns the first column of the first row as an integer. The result of executeStep is not
    // looked at, so the query has to yield a row; count(*) does so even on an empty table. Further
    // rows are ignored, which matters once a table holds more than one.
    int64_t scalar(const std::string& sql) {
        return Support::ReferenceDatabaseSQL::withStatement(*db, sql, [](SQLite::Statement& s) {
            s.executeStep();
            return s.getColumn(0).getInt64();
        });
    }
    int64_t columns(const std::string& table) {
        return scalar("SELECT count(*) FROM pragma_table_info('" + table + "')");
    }
    int64_t rows(const std::string& table) { return scalar("SELECT count(*) FROM \"" + table + "\""); }
    std::string text(const std::string& sql) {
        return Support::ReferenceDatabaseSQL::withStatement(*db, sql, [](SQLite::Statement& s) {
            s.executeStep();
            return s.getColumn(0).getString();
        });
    }

    std::shared_ptr<Support::MockAppDataBase> mock;
    SQLite::Database* db = nullptr;
};

// The tables compared before and after a failed save. A new child table belongs in this list too,
// or rows left behind in it would go unnoticed.
const char* const tableNames[] = {"Spectrometer", "AuxiliaryDefinitionTable", "GainStageDefinition",
                                  "ElectrodeDefinition", "ArtefactDefinition", "GridDefinitionTable",
                                  "GridSensorDefinition", "SpiceItem", "ParameterInfo"};

// A definition with every kind of child.
std::shared_ptr<Spectrometer> fullSpectrometer() {
    auto s = Spectrometer::make();
    s->name.write("Tavo lab");
    s->family.write("TAVO");
    s->version.write(19);
    // 1.1 has no exact binary form, so this value shows whether single precision is widened
    // unchanged on its way into a double column.
    s->catalogVersion.write(1.1f);
    s->revision.write(3);
    s->lastSaved.write(*TableRows::date("2024-03-05T14:07:09.250"));
    s->spectrometerType.write(SpectrometerType::reflectron);
    s->polarity.write(Support::Polarity::dual);
    s->targetMaterial.write("Ag");
    // An empty text, not an absent one: the round trip has to keep the two apart.
    s->notes.write("");
    s->adcNoise.write(std::vector<float>{1.5f, -0.25f, 3e-7f});
    s->spiceSC.write(Spice::SpiceObject(Spice::SpiceObject::earth));
    s->eventDataSource.write(EventDataSource::ccsdsPackets);
    s->dynodesDefinition.write(std::vector{
        GainStageDefinition(Support::UUID(), "D1", 1, 0.1f, Waveforms::WaveformType::other, 1, 1500, 0.1, 2, true,
                            false, false, true),
        GainStageDefinition(Support::UUID(), "A", 2, 10, Waveforms::WaveformType::secondaryTargetWaveform, 1, 0,
                            0, 2, false, true, false, true)});
    WaveformDefinition aux;
    aux.name = "Ion grid";
    aux.channel = AuxiliaryChannel::wf4;
    aux.waveformType = Waveforms::WaveformType::ionGridWaveform;
    aux.transmission = 0.9f;
    aux.minimumNoise = 1e-15;
    aux.baselineTrendModel = Waveforms::TrendingModel::sineLinear;
    aux.waveformModel = Waveforms::WaveformModel(Waveforms::WaveformModel::Case::triangularGridFeature);
    // G1 has a time constant of zero and G2 has none. The pair shows whether zero is stored as a
    // value and only the missing one as NULL.
    aux.gridSensorDefinition = GridSensorDefinition(
        Support::UUID(), "QP", GridFeatureType::qpTarvik,
        {GridDefinition(Support::UUID(), "G1", meters(0.012), degrees(90), false, 0.8,
                        Duration(0, CustomUnits::UnitDuration::seconds())),
         GridDefinition(Support::UUID(), "G2", meters(0.02), degrees(0), true, 0.9)});
    NumericalMethods::ParameterInfo::Arguments arguments;
    arguments.value = 2.5;
    arguments.limited = {true, false};
    arguments.name = "t0";
    aux.waveformModelParameterInfo = {NumericalMethods::ParameterInfo::make(arguments),
                                      NumericalMethods::ParameterInfo::make()};
    // Left without a grid sensor or fit parameters, so the round trip also covers a definition
    // with no nested parts.
    WaveformDefinition plain;
    plain.name = "Target";
    s->auxiliaryDefinitions.write(std::vector{aux, plain});
    s->electrodeDefinitions.write(std::vector{
        ElectrodeDefinition(1, std::nullopt, 0, "Focus", "F", "U", "V", ElectrodeType::focusing3V)});
    s->artefacts.write(Artefacts{std::make_shared<Waveforms::ArtefactDefinition>(Support::UUID(), "ring", 1e-6, 2e-6,
                                                                                 2.5f)});
    Spice::SpiceItem item;
    item.name = "speed";
    item.observable = Spice::SpiceItem::Observable::scSpeed;
    item.target = Spice::SpiceObject::earth;
    item.frame = Spice::SpiceFrame::eclipj2000;
    s->orbitObservables.write(std::vector{item});
    return s;
}

} // namespace

TEST_F(SpectrometerDatabase, SchemasAndTheirUpgrade) {
    // The create calls lay down the older layout: 49 columns for Spectrometer and 26 for
    // AuxiliaryDefinitionTable. The upgrade adds the missing 3 and 5, which gives 52 and 31.
    SpectrometerTable::create(*db);
    WaveformDefinitionTable::create(*db);
    EXPECT_EQ(columns("Spectrometer"), 49);
    EXPECT_EQ(columns("AuxiliaryDefinitionTable"), 26);
    for (const auto* column : {"notes", "adcNoise", "gainStageWaveformDefinition"})
        EXPECT_FALSE(SpectrometerTable::columnExists(column, *db)) << column;
    // rfind with start position 0 can only match at the very beginning, so a result of 0 means the
    // stored SQL starts with this text. It pins the quoting and the order of the first columns.
    EXPECT_EQ(text("SELECT sql FROM sqlite_master WHERE name = 'Spectrometer'")
                  .rfind(R"(CREATE TABLE "Spectrometer" ("uuid" TEXT PRIMARY KEY NOT NULL, "instrumentName" TEXT NOT NULL, )", 0),
              0u);
    // Run twice on purpose: the second run meets columns that are already there and must neither
    // fail nor add them again.
    upgradeInstrumentTables(*db);
    upgradeInstrumentTables(*db);
    EXPECT_EQ(columns("Spectrometer"), 52);
    EXPECT_EQ(columns("AuxiliaryDefinitionTable"), 31);
    EXPECT_EQ(columns("GainStageDefinition"), 13);
    EXPECT_EQ(columns("ArtefactDefinition"), 5);
    EXPECT_EQ(text("SELECT sql FROM sqlite_master WHERE name = 'SpiceItem'"),
              R"(CREATE TABLE "SpiceItem" ("uuid" TEXT PRIMARY KEY NOT NULL, "id" INTEGER NOT NULL, "itemName" TEXT NOT NULL, "symbol" TEXT NOT NULL, "observable" INTEGER NOT NULL, "target" INTEGER NOT NULL, "observer" INTEGER NOT NULL, "origin" INTEGER NOT NULL, "primary" INTEGER NOT NULL, "frame" INTEGER NOT NULL, "unit" REAL NOT NULL, "unitName" TEXT NOT NULL, "valueFormat" TEXT NOT NULL, "scPosition" INTEGER NOT NULL, "impactSpeed" INTEGER NOT NULL))");

    // Creating all tables over existing ones fails and leaves nothing half made.
    dropSpectrometerTables(*mock);
    // One table that already exists is enough to make the creation of the whole set throw.
    // Spectrometer must then be absent, which shows that the work done before the failure was
    // undone.
    GridDefinitionTable::create(*db);
    EXPECT_THROW(createSpectrometerTables(*mock), ReferenceDatabaseError);
    EXPECT_FALSE(SpectrometerTable::tableExists(*db));
    // The obstacle has to go first, otherwise the next creation would fail for the same reason.
    GridDefinitionTable::drop(*db);
    createSpectrometerTables(*mock);
    for (const auto* table : tableNames) EXPECT_TRUE(Support::ReferenceDatabaseSQL::tableExists(*db, table)) << table;
    EXPECT_EQ(columns("Spectrometer"), 52);
    // Both tables exist and are empty at this point, so the errors come from the kind of query:
    // these two tables refuse a look-up by name instead of returning an empty result.
    EXPECT_THROW(GainStageDefinitionTable::query(std::string("x"), *db), ReferenceDatabaseError);
    EXPECT_THROW(WaveformDefinitionTable::getNameDictionary(*db), ReferenceDatabaseError);

    // From here on the mock has no connection and db points to a closed one, so only functions
    // that take the mock may be called. They report the missing database as an error, not as an
    // empty result.
    mock->databaseValue.reset();
    EXPECT_THROW(createSpectrometerTables(*mock), ReferenceDatabaseError);
    EXPECT_THROW(spectrometerFamilies(*mock), ReferenceDatabaseError);
}

TEST_F(SpectrometerDatabase, EveryKindOfChildRoundTrips) {
    createSpectrometerTables(*mock);
    const auto s = fullSpectrometer();
    upsertSpectrometer(*mock, s);
    const auto uuid = s->uuid.read().uuidString();
    // SQLite prints a REAL with 15 significant digits here, so the text is rounded. The comparison
    // after it checks the full double, which is 1.1f widened and not 1.1.
    EXPECT_EQ(text("SELECT CAST(catalogVersion AS TEXT) FROM Spectrometer"), "1.10000002384186");
    EXPECT_EQ(scalar("SELECT catalogVersion = 1.100000023841858 FROM Spectrometer"), 1);
    EXPECT_EQ(text("SELECT lastSaved FROM Spectrometer"), "2024-03-05T14:07:09.250");
    EXPECT_EQ(scalar("SELECT id FROM Spectrometer"), -1);
    EXPECT_EQ(scalar("SELECT polarity FROM Spectrometer"), 2);
    EXPECT_EQ(scalar("SELECT spiceSC FROM Spectrometer"), 399);
    // Packs three codes into one number: observable 14 gives 14000000, target 399 gives 39900 and
    // frame 17 is added last, 14039917 together.
    EXPECT_EQ(scalar("SELECT observable * 1000000 + target * 100 + frame FROM SpiceItem"), 14039917);
    EXPECT_EQ(scalar("SELECT waveformType FROM GainStageDefinition WHERE nr = 1"), 100);
    // Only G2 lacks a time constant. A count of 2 would mean that the zero of G1 had been stored
    // as NULL.
    EXPECT_EQ(scalar("SELECT count(*) FROM GridDefinitionTable WHERE timeConstant IS NULL"), 1);
    EXPECT_EQ(rows("ParameterInfo"), 2);

    // This overload returns an optional, empty when the uuid has no row, hence the dereference
    // before the shared pointer is used.
    const auto back = *storedSpectrometer(*mock, s->uuid.read());
    EXPECT_EQ(back->name.read(), "Tavo lab");
    EXPECT_EQ(back->catalogVersion.read(), 1.1f);
    EXPECT_EQ(back->lastSaved.read().timeIntervalSince1970(), s->lastSaved.read().timeIntervalSince1970());
    EXPECT_EQ(back->adcNoise.read().values(), (std::vector<float>{1.5f, -0.25f, 3e-7f}));
    EXPECT_EQ(back->polarity.read(), Support::Polarity::dual);
    EXPECT_EQ(back->notes.read(), std::optional<std::string>(""));
    EXPECT_EQ(back->impactTarget.read(), std::nullopt);
    EXPECT_EQ(back->dynodesDefinition.read().values(), s->dynodesDefinition.read().values());
    // Checked apart from the values above, so that the identity of the stage is covered whatever
    // its equality operator compares.
    EXPECT_EQ(back->dynodesDefinition.read()[0].uuid(), s->dynodesDefinition.read()[0].uuid());
    EXPECT_EQ(back->electrodeDefinitions.read().values(), s->electrodeDefinitions.read().values());
    ASSERT_EQ(back->auxiliaryDefinitions.read().size(), 2u);
    const auto aux = back->auxiliaryDefinitions.read()[0];
    const auto original = s->auxiliaryDefinitions.read()[0];
    EXPECT_EQ(aux.uuid, original.uuid);
    EXPECT_EQ(aux.transmission, 0.9f);
    EXPECT_EQ(aux.minimumNoise, 1e-15);
    EXPECT_EQ(aux.baselineTrendModel, Waveforms::TrendingModel::sineLinear);
    EXPECT_EQ(aux.waveformModel.caseName(), "triangularGridFeature");
    ASSERT_TRUE(aux.gridSensorDefinition);
    // Compares the sensor as a whole; the checks after it single out the zero and the absent time
    // constant, which must not be mixed up.
    EXPECT_EQ(*aux.gridSensorDefinition, *original.gridSensorDefinition);
    EXPECT_EQ(aux.gridSensorDefinition->featureType, GridFeatureType::qpTarvik);
    EXPECT_EQ(aux.gridSensorDefinition->grids[0].timeConstant->value, 0.0);
    EXPECT_FALSE(aux.gridSensorDefinition->grids[1].timeConstant);
    ASSERT_EQ(aux.waveformModelParameterInfo.size(), 2u);
    EXPECT_EQ(aux.waveformModelParameterInfo[0]->value(), 2.5);
    EXPECT_EQ(aux.waveformModelParameterInfo[0]->name(), "t0");
    EXPECT_EQ(aux.waveformModelParameterInfo[0]->limited(), (std::array<bool, 2>{true, false}));
    EXPECT_FALSE(back->auxiliaryDefinitions.read()[1].gridSensorDefinition);
    EXPECT_EQ(back->spectrumDefinition.read().uuid, s->spectrumDefinition.read().uuid);
    EXPECT_EQ(back->gainStageWaveformDefinition.read().uuid, s->gainStageWaveformDefinition.read().uuid);
    ASSERT_EQ(back->artefacts.read().size(), 1u);
    EXPECT_EQ(back->artefacts.read()[0]->flatAmplitude(), 2.5f);
    ASSERT_TRUE(back->orbitObservables.read());
    EXPECT_EQ(back->orbitObservables.read()->at(0).frame.rawValue(), 17);

    // The second save updates: removed children go, the row's revision goes one up.
    s->auxiliaryDefinitions.write(std::vector{s->auxiliaryDefinitions.read()[1]});
    s->electrodeDefinitions.write({});
    s->orbitObservables.write(std::nullopt);
    // Saved twice, so the stored revision goes from 3 to 4 to 5. The object keeps 3, because
    // upsertSpectrometer raises only the row's number; it is save that changes the object itself.
    upsertSpectrometer(*mock, s);
    upsertSpectrometer(*mock, s);
    EXPECT_EQ(scalar("SELECT revision FROM Spectrometer WHERE uuid = '" + uuid + "'"), 5);
    EXPECT_EQ(s->revision.read(), 3);
    EXPECT_EQ(rows("ElectrodeDefinition"), 0);
    EXPECT_EQ(rows("SpiceItem"), 0);
    EXPECT_EQ(rows("AuxiliaryDefinitionTable"), 3); // the remaining one, spectrum and gain-stage definitions
    EXPECT_EQ(rows("GridSensorDefinition"), 1);     // owned parts of removed definitions stay
    const auto updated = *storedSpectrometer(*mock, s->uuid.read());
    EXPECT_EQ(updated->auxiliaryDefinitions.read().size(), 1u);
    // The list was written as absent but comes back present and empty. Code that reads stored
    // definitions must therefore treat both forms as having no observables.
    ASSERT_TRUE(updated->orbitObservables.read());
    EXPECT_TRUE(updated->orbitObservables.read()->empty());

    // A copy keeping every nested uuid stores over the same children.
    auto copy = s->copy();
    // A new uuid for the copy itself makes this an insert of a second spectrometer row, while its
    // children already have rows and have to be updated.
    copy->uuid.write(Support::UUID());
    // copy() duplicates the artefact objects, so the originals are put back to make both
    // definitions refer to the very same artefacts.
    copy->artefacts.write(s->artefacts.read());
    upsertSpectrometer(*mock, copy);
    EXPECT_EQ(rows("Spectrometer"), 2);

    // A failure in the middle of a save leaves every table as it was.
    std::map<std::string, int64_t> before;
    for (const auto* table : tableNames) before[table] = rows(table);
    // The trigger aborts the insert of an electrode, and fullSpectrometer has exactly one. The
    // save thus fails on a child table, and rows written to other tables before that point have to
    // be rolled back.
    Support::ReferenceDatabaseSQL::executeSQL(
        *db, "CREATE TRIGGER fail BEFORE INSERT ON ElectrodeDefinition BEGIN SELECT RAISE(ABORT, 'injected'); END");
    // A newly built definition has fresh uuids, so its electrode is inserted rather than updated,
    // which is what the trigger reacts to.
    auto failing = fullSpectrometer();
    EXPECT_THROW(upsertSpectrometer(*mock, failing), ReferenceDatabaseError);
    for (const auto* table : tableNames) EXPECT_EQ(rows(table), before[table]) << table;
    // A range shorter than two values is refused.
    failing->timeRange.write({1.0});
    // The trigger must be dropped before the next save. Otherwise the electrode could cause the
    // error and the short range would prove nothing.
    Support::ReferenceDatabaseSQL::executeSQL(*db, "DROP TRIGGER fail");
    EXPECT_THROW(upsertSpectrometer(*mock, failing), ReferenceDatabaseError);
    for (const auto* table : tableNames) EXPECT_EQ(rows(table), before[table]) << table;
}

TEST_F(SpectrometerDatabase, LookUpsByFamilyVersionAndName) {
    createSpectrometerTables(*mock);
    // Stores a new definition with its own uuid, so two calls with equal family and version give
    // two rows. The twin further down relies on this.
    const auto store = [&](const std::string& family, int64_t version, const std::string& name) {
        auto s = Spectrometer::make();
        s->family.write(family);
        s->version.write(version);
        s->name.write(name);
        upsertSpectrometer(*mock, s);
        return s;
    };
    // The stored order differs from the expected one. Families sort without regard to case, yet
    // spellings that differ only in case stay separate; beta comes before Beta as it was stored,
    // where byte order would reverse them.
    for (const auto* family : {"beta", "Alpha", "alpha", "Beta"}) store(family, 1, "x");
    // Versions 10, 9 and 19 are stored out of order. Sorted as text they would read 10, 19, 9, so
    // the expected 9, 10, 19 proves a numeric order.
    store("TAVO", 10, "y");
    store("TAVO", 9, "x");
    const auto tavo19 = store("TAVO", 19, "z");
    EXPECT_EQ(spectrometerFamilies(*mock), (std::vector<std::string>{"Alpha", "alpha", "beta", "Beta", "TAVO"}));
    // The name x was stored for several definitions but is listed once.
    EXPECT_EQ(spectrometerNames(*mock), (std::vector<std::string>{"x", "y", "z"}));

    // Nothing set: the database side finds nothing.
    EXPECT_EQ(availableFamilies(false), std::nullopt);
    EXPECT_EQ(spectrometerNames(false), std::nullopt);
    EXPECT_FALSE(loadNamed(*Spectrometer::make(), "z", false));
    auto receiver = Spectrometer::make();
    const auto before = receiver->uuid.read();
    // With no database registered this call leaves the receiver untouched instead of throwing, so
    // its uuid is unchanged. Once the mock is registered, the same call with an unknown uuid
    // throws.
    load(*receiver, tavo19->uuid.read());
    EXPECT_EQ(receiver->uuid.read(), before);
    // Without a reference database a save keeps its stamps and a deletion
    // does nothing: neither is an error.
    const int64_t revision = receiver->revision.read();
    EXPECT_NO_THROW(save(receiver, false));
    EXPECT_EQ(receiver->revision.read(), revision + 1);
    EXPECT_EQ(receiver->catalogVersion.read(), 2.0f);
    EXPECT_NO_THROW(remove(receiver, false));
    // The two look-ups differ without a database: fetching a definition by uuid throws, while
    // asking for a single stored property gives an empty result.
    EXPECT_THROW(storedSpectrometer(tavo19->uuid.read()), ReferenceDatabaseError);
    EXPECT_FALSE(StoredSpectrometer::name("TAVO", 19));

    // From here on the functions without a database argument see the rows stored above.
    Spectrometer::setReferenceDatabase(mock);
    EXPECT_EQ(availableVersions("TAVO", false), (std::vector<std::string>{"9", "10", "19"}));
    EXPECT_EQ(latestVersion("TAVO", false), 19);
    EXPECT_EQ(earliestVersion("TAVO", false), 9);
    EXPECT_EQ(latestVersion("none", false), std::nullopt);
    EXPECT_EQ(storedSpectrometer(tavo19->uuid.read())->name.read(), "z");
    load(*receiver, "TAVO", 19, false);
    EXPECT_EQ(receiver->uuid.read(), tavo19->uuid.read());
    try {
        // The family has to match in case: TAVO 19 exists, tavo 19 does not. FAIL makes the test
        // fail if the call returns normally.
        load(*receiver, "tavo", 19, false);
        FAIL();
    } catch (const SpectrometerError& error) {
        EXPECT_EQ(error.kind(), SpectrometerError::Kind::archiveIsUndefined);
        EXPECT_EQ(error.text(), "Spectrometer tavo.19 is not in data base");
    }
    // A default-constructed uuid is a new one, so no row can have it. The look-up by uuid reports
    // ReferenceDatabaseError, whereas the one by family and version reports SpectrometerError.
    const Support::UUID absent;
    try {
        load(*receiver, absent);
        FAIL();
    } catch (const ReferenceDatabaseError& error) {
        EXPECT_STREQ(error.what(), ("Spectrometer " + absent.uuidString() + " is not in data base").c_str());
    }
    EXPECT_TRUE(loadNamed(*receiver, "y", false));
    EXPECT_EQ(receiver->version.read(), 10);

    // A second TAVO 19 makes family and version ambiguous. Loading by them now throws instead of
    // picking one of the rows, and the version list shows 19 twice.
    store("TAVO", 19, "twin");
    EXPECT_THROW(load(*receiver, "TAVO", 19, false), SpectrometerError);
    EXPECT_EQ(availableVersions("TAVO", false), (std::vector<std::string>{"9", "10", "19", "19"}));
    EXPECT_FALSE(StoredSpectrometer::name("TAVO", 19)); // not unique: logged, none
    EXPECT_EQ(StoredSpectrometer::name("TAVO", 9), "x");
    EXPECT_FALSE(StoredSpectrometer::isGainStage(std::nullopt, 9));
    // True because Spectrometer::make switches isGainStage on by default and the store helper
    // leaves it so. A missing family or an unknown version gives false, not an error.
    EXPECT_TRUE(StoredSpectrometer::isGainStage("TAVO", 9));
    EXPECT_FALSE(StoredSpectrometer::isGainStage("TAVO", 8));
    EXPECT_FALSE(StoredSpectrometer::hasOrbitObservables("TAVO", 9)); // present but empty
    EXPECT_FALSE(StoredSpectrometer::isDualPolarity("TAVO", 9));

    // A save stamps the definition and reaches the database; reload takes the stored values back.
    auto tavo9 = storedSpectrometer("TAVO", 9);
    tavo9->name.write("renamed");
    save(tavo9, false);
    EXPECT_EQ(tavo9->catalogVersion.read(), currentCatalogVersion);
    EXPECT_EQ(StoredSpectrometer::name("TAVO", 9), "renamed");
    // Changes only the object. Reload has to bring back the name from the last save, which shows
    // that it reads the row and does not keep local edits.
    tavo9->name.write("unsaved");
    reload(*tavo9);
    EXPECT_EQ(tavo9->name.read(), "renamed");
    remove(tavo9, false);
    // The row is gone, so reload throws, and the check after it shows that the object keeps its
    // former values when that happens.
    EXPECT_THROW(reload(*tavo9), SpectrometerError);
    EXPECT_EQ(tavo9->name.read(), "renamed");
}

// A definition whose date has no stored text is refused as a whole: no row of
// any table is written with a made-up date.
TEST_F(SpectrometerDatabase, ADateWithoutStoredTextIsRefused) {
    createSpectrometerTables(*mock);
    // NaN and infinity are no points in time, and 1e300 seconds is finite but far beyond any year
    // the stored text could hold.
    for (const double seconds : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
        const auto s = fullSpectrometer();
        s->lastSaved.write(Support::Date(seconds));
        EXPECT_THROW(upsertSpectrometer(*mock, s), ReferenceDatabaseError) << seconds;
        // Checking the child tables as well shows that the refusal leaves no children behind
        // without their spectrometer.
        for (const auto* table : tableNames) EXPECT_EQ(rows(table), 0) << table << " " << seconds;
    }
}

TEST_F(SpectrometerDatabase, OldLayoutUpgradesAndMigrates) {
    const TelemetryWriter::TemporaryDirectory directory;
    const auto file = directory / "old-layout.sqlite";
    // The upgrade rewrites the database, so it runs on a copy and the test data stays as it is for
    // the next run.
    fs::copy_file(fs::path(CORVALE_TEST_DATA) / "Instruments" / "old-layout.sqlite", file);
    // Replaces the in-memory database from SetUp, which is closed here; db has to be refreshed
    // straight away because the helpers use it.
    mock->databaseValue = std::make_shared<SQLite::Database>(file.string(), SQLite::OPEN_READWRITE);
    db = mock->databaseValue.get();
    upgradeInstrumentTables(*db);
    upgradeInstrumentTables(*db);
    EXPECT_EQ(columns("Spectrometer"), 52);
    EXPECT_EQ(columns("AuxiliaryDefinitionTable"), 31);
    EXPECT_EQ(columns("GainStageDefinition"), 13);
    // Two columns in one number: event data source 2 times 10 plus gain-stage flag 1 gives 21.
    // Code 2 is read back as scopeData further down.
    EXPECT_EQ(scalar("SELECT eventDataSource * 10 + isGainStage FROM Spectrometer"), 21);
    EXPECT_EQ(scalar("SELECT notes IS NULL AND gainStageWaveformDefinition = '' FROM Spectrometer"), 1);
    EXPECT_EQ(scalar("SELECT fixedGainRecording FROM AuxiliaryDefinitionTable LIMIT 1"), 1);

    // The flagged definition got a triangle sensor with one grid at its distance.
    const auto flagged = WaveformDefinitionTable::query(*Support::UUID::parse("22222222-2222-2222-2222-222222222222"), *db);
    ASSERT_TRUE(flagged && flagged->gridSensorDefinition);
    EXPECT_EQ(flagged->gridSensorDefinition->featureType, GridFeatureType::triangle);
    ASSERT_EQ(flagged->gridSensorDefinition->grids.size(), 1u);
    const auto& grid = flagged->gridSensorDefinition->grids[0];
    EXPECT_EQ(grid.positionInMeters(), 0.25);
    EXPECT_FALSE(grid.isOnGround);
    EXPECT_EQ(grid.transmission, 1.0);
    EXPECT_FALSE(grid.timeConstant);
    // The upgrade ran twice, yet there is a single sensor: a definition that has already been
    // migrated must not get another one.
    EXPECT_EQ(rows("GridSensorDefinition"), 1);

    const auto s = *storedSpectrometer(*mock, *Support::UUID::parse("66666666-6666-6666-6666-666666666666"));
    EXPECT_EQ(s->revision.read(), 7);
    EXPECT_EQ(s->lastSaved.read().timeIntervalSince1970(), 1709647629.25);
    EXPECT_EQ(s->eventDataSource.read(), EventDataSource::scopeData);
    EXPECT_TRUE(s->adcNoise.read().empty());
    const auto aux = s->auxiliaryDefinitions.read();
    ASSERT_EQ(aux.size(), 3u); // a duplicate and a lower-case uuid in the list
    // The stored list names one definition twice. Both entries are kept in their places, so
    // readers cannot assume that the uuids in a list are unique.
    EXPECT_EQ(aux[0].uuid, aux[2].uuid);
    EXPECT_EQ(aux[1].name, "Plain");
    EXPECT_FALSE(aux[1].gridSensorDefinition);
    EXPECT_TRUE(s->electrodeDefinitions.read().empty()); // no keyed archive: no list
    ASSERT_EQ(s->dynodesDefinition.read().size(), 1u);
    EXPECT_EQ(s->dynodesDefinition.read()[0].waveformType, Waveforms::WaveformType::undefined);
    EXPECT_EQ(s->dynodesDefinition.read()[0].gain, 0.1f);
    EXPECT_EQ(s->artefacts.read()[0]->flatAmplitude(), 0.0f);
    EXPECT_EQ(s->spectrumDefinition.read().name, "TOF");
    // Closes the file while its directory still exists. The directory object is destroyed at the
    // end of this body, before the fixture lets go of the mock.
    mock->databaseValue.reset();
}

// Needs no database: it calls the conversions directly with stored codes, texts and blobs,
// including ones that no current definition would write.
TEST(SpectrometerTableValues, StoredCodesDatesAndBlobs) {
    using Spice::SpiceFrame;
    // Pairs of stored code and expected frame. Codes 13 and 188 have a frame, while 4, 189 and -1
    // do not and must read as undefined instead of failing.
    const struct {
        int64_t stored;
        SpiceFrame frame;
    } frames[] = {{13, SpiceFrame::galactic}, {188, SpiceFrame::iau_vesta}, {4, SpiceFrame::undefined},
                  {189, SpiceFrame::undefined}, {-1, SpiceFrame::undefined}};
    for (const auto& c : frames)
        EXPECT_EQ(Support::DatabaseValue<SpiceFrame>::fromDatabase(c.stored).rawValue(), c.frame.rawValue()) << c.stored;
    using Observable = Spice::SpiceItem::Observable;
    EXPECT_EQ(Support::DatabaseValue<Observable>::toDatabase(Observable::scSpeed), 14);
    EXPECT_EQ(Support::DatabaseValue<Observable>::fromDatabase(13), Observable::none);
    EXPECT_EQ(Support::DatabaseValue<Spice::SpiceObject>::fromDatabase(-1000), Spice::SpiceObject::apex);
    EXPECT_EQ(Support::DatabaseValue<Spice::SpiceObject>::fromDatabase(12345), Spice::SpiceObject::unknown);
    using Side = NumericalMethods::ParameterInfo::Side;
    // The fall-back for a side depends on the direction of the miss: 5 reads as oneSidedAutomatic,
    // -1 as rightSided.
    EXPECT_EQ(Support::DatabaseValue<Side>::fromDatabase(5), Side::oneSidedAutomatic);
    EXPECT_EQ(Support::DatabaseValue<Side>::fromDatabase(-1), Side::rightSided);
    // Each type has its own fall-back. Types with an unknown case use it, but Polarity has none
    // here and reads code 7 as positive, so an odd code there looks like a normal value.
    EXPECT_EQ(Support::DatabaseValue<SpectrometerType>::fromDatabase(7), SpectrometerType::unknown);
    EXPECT_EQ(Support::DatabaseValue<SensorType>::fromDatabase(-3), SensorType::unknown);
    EXPECT_EQ(Support::DatabaseValue<ReferenceTime>::fromDatabase(3), ReferenceTime::spectrum);
    EXPECT_EQ(Support::DatabaseValue<EventDataSource>::fromDatabase(4), EventDataSource::unknown);
    EXPECT_EQ(Support::DatabaseValue<AuxiliaryChannel>::fromDatabase(0), AuxiliaryChannel::undefined);
    EXPECT_EQ(Support::DatabaseValue<Support::Polarity>::fromDatabase(7), Support::Polarity::positive);

    // The keys of the keyed form.
    EXPECT_EQ(spectrometerCodingKey("accelerationLength"), spectrometerCodingKey(47));
    EXPECT_EQ(spectrometerCodingKey(34), SpectrometerCodingKey::hasPreprocessedData);
    EXPECT_EQ(intValue(SpectrometerCodingKey::gainStageWaveformDefinition), 46);
    EXPECT_EQ(stringValue(*spectrometerCodingKey("id")), "id");
    // Names match in exact case, and numbers outside the range give no key. The three results are
    // joined with or, so a single key found makes the check fail.
    EXPECT_FALSE(spectrometerCodingKey("UUID") || spectrometerCodingKey(49) || spectrometerCodingKey(-1));

    // Dates are UTC clock texts, whatever the time zone, and read strictly.
    const char* zone = std::getenv("TZ");
    // Copies the text, since the pointer from getenv may no longer be valid after setenv. Later,
    // zone is only tested for null.
    const std::string saved = zone ? zone : "";
    // This zone is 5 hours 30 minutes ahead of UTC, so a text made from local time would show
    // 19:37:09 instead of 14:07:09. tzset makes the C library take up the changed variable.
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    const auto date = Support::Date::fromTimeIntervalSince1970(1709647629.25);
    EXPECT_EQ(TableRows::dateText(date), "2024-03-05T14:07:09.250");
    EXPECT_EQ(TableRows::date("2024-03-05T14:07:09.250")->timeIntervalSince1970(), 1709647629.25);
    // One fault each: two digits of fraction, 30 February, a space in place of the T, hour 24, and
    // a letter in the fraction. None of them may be rounded or carried over into a valid date.
    for (const auto* bad : {"2024-03-05T14:07:09.25", "2024-02-30T14:07:09.250", "2024-03-05 14:07:09.250",
                            "2024-03-05T24:07:09.250", "2024-03-05T14:07:09.25x"})
        EXPECT_FALSE(TableRows::date(bad)) << bad;
    // The variable is process-wide, so other tests would run in the changed zone. If it was unset
    // before, it is removed again, because an empty TZ does not mean the same as none.
    if (zone) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();

    // A float list written by another writer, and damaged blobs.
    std::ifstream in(fs::path(CORVALE_TEST_DATA) / "Instruments" / "float-array.blob", std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // a function declaration.
    const std::vector<uint8_t> blob((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(FloatArray::fromBlob(blob)->array, (std::vector<float>{1.5f, -0.25f, 3e-7f}));
    // An empty list must come back as a list without values, which is different from the empty
    // result for a blob that cannot be read.
    EXPECT_EQ(FloatArray::fromBlob(FloatArray{}.blobValue())->array, std::vector<float>{});
    EXPECT_FALSE(FloatArray::fromBlob(std::vector<uint8_t>{1, 2, 3}));
    // A well-formed blob that holds another type, here a list of uuids, is refused just like the
    // damaged bytes above.
    EXPECT_FALSE(FloatArray::fromBlob(Support::UUIDArray{{Support::UUID()}}.blobValue()));
}

TEST_F(SpectrometerDatabase, ChildTables) {
    createSpectrometerTables(*mock);
    // Gain stages: single precision widened exactly, raw-value codes with their fall-back.
    const GainStageDefinition stage(Support::UUID(), "D1", 1, 0.1f, Waveforms::WaveformType::other, 1, 2, 0.1, 3, true,
                                    false, false, false);
    GainStageDefinitionTable::insert(stage, *db);
    // The gain is a float and appears widened as 0.10000000149011612; the offset is a double and
    // stays 0.1.
    EXPECT_EQ(scalar("SELECT gain = 0.10000000149011612 AND offset = 0.1 AND waveformType = 100 FROM GainStageDefinition"),
              1);
    // Values that the insert above does not produce: code 11 has no waveform type and reads as
    // undefined, and a flag of 2 still counts as true.
    Support::ReferenceDatabaseSQL::executeSQL(*db, "UPDATE GainStageDefinition SET waveformType = 11, isDynode = 2");
    const auto readStage = GainStageDefinitionTable::query(stage.uuid(), *db);
    EXPECT_EQ(readStage->waveformType, Waveforms::WaveformType::undefined);
    EXPECT_TRUE(readStage->isDynode);
    EXPECT_EQ(readStage->gain, 0.1f);
    // An update of a stage that was never stored returns false and throws nothing, so a caller has
    // to look at the result to notice it.
    EXPECT_FALSE(GainStageDefinitionTable::update(GainStageDefinition(), *db));

    // Grid sensors: the grids come with the queries by uuid only.
    const GridDefinition g1(Support::UUID(), "G1", meters(0.012), degrees(90), true, 0.5);
    const GridDefinition g2(Support::UUID(), "G2", meters(0.02), degrees(0), false, 0.5);
    GridDefinitionTable::insert(g1, *db); // stored already: the sensor's copy updates it
    const GridSensorDefinition sensor(Support::UUID(), "QP", GridFeatureType::qpTarvik, {g1, g2});
    GridSensorDefinitionTable::insert(sensor, *db);
    EXPECT_EQ(rows("GridDefinitionTable"), 2);
    EXPECT_EQ(GridSensorDefinitionTable::query(sensor.uuid, *db)->grids.size(), 2u);
    EXPECT_TRUE(GridSensorDefinitionTable::queryAll(*db)[0].grids.empty());
    EXPECT_TRUE(GridSensorDefinitionTable::query(std::string("QP"), *db)[0].grids.empty());
    // The sensor still lists the uuid of G2 after its row is deleted. The query passes over it and
    // returns the one grid that is left.
    GridDefinitionTable::deleteItem(g2, *db);
    EXPECT_EQ(GridSensorDefinitionTable::query(sensor.uuid, *db)->grids.size(), 1u);
    // Only G1 is left: 90 degrees times 1000 plus 0.012 metres times 1000 gives 90012, so the
    // columns hold degrees and metres.
    EXPECT_EQ(scalar("SELECT orientation * 1000 + position * 1000 FROM GridDefinitionTable"), 90012);
    EXPECT_FALSE(GridSensorDefinitionTable::update(GridSensorDefinition(), *db));
    // Two reads of the same row differ in progress, so it is created anew on each read and cannot
    // be used to compare sensors.
    EXPECT_NE(GridSensorDefinitionTable::query(sensor.uuid, *db)->progress,
              GridSensorDefinitionTable::query(sensor.uuid, *db)->progress);

    // Fit parameters: absent values are NULL; odd stored codes read as their fall-back.
    const auto parameter = NumericalMethods::ParameterInfo::make();
    ParameterInfoTable::insert(ParameterRecord{{}, parameter}, *db);
    EXPECT_EQ(scalar("SELECT parameterName IS NULL AND tiedToUUID IS NULL AND step IS NULL FROM ParameterInfo"), 1);
    // The text nothing is not a uuid. It has to read as no tie at all, without making the row
    // unreadable.
    Support::ReferenceDatabaseSQL::executeSQL(*db, "UPDATE ParameterInfo SET side = 5, tiedToUUID = 'nothing'");
    const auto readParameter = ParameterInfoTable::query(parameter->uuid(), *db)->parameter;
    EXPECT_EQ(readParameter->side(), NumericalMethods::ParameterInfo::Side::oneSidedAutomatic);
    EXPECT_FALSE(readParameter->tiedToUUID());
    // The only stored parameter has no name, so it cannot appear in a dictionary keyed by name.
    EXPECT_TRUE(ParameterInfoTable::getNameDictionary(*db).empty());
    // Asks for a known uuid, an unknown one and the known one again. The unknown is skipped and
    // the repeat is kept, which gives 2.
    EXPECT_EQ(ParameterInfoTable::parameters({parameter->uuid(), Support::UUID(), parameter->uuid()}, *db).size(), 2u);

    // SPICE items: the stored id is not read back.
    Spice::SpiceItem item;
    SpiceItemTable::insert(SpiceItemRecord{{}, item}, *db);
    // The id differs between two reads of one row, so the uuid is what identifies an item.
    EXPECT_NE(SpiceItemTable::query(item.uuid, *db)->item.id, SpiceItemTable::query(item.uuid, *db)->item.id);
    EXPECT_TRUE(SpiceItemTable::columnExists("itemName", *db));
    EXPECT_FALSE(SpiceItemTable::columnExists("name", *db));

    // An unreadable row names its table, uuid and column.
    Support::ReferenceDatabaseSQL::executeSQL(*db, "UPDATE SpiceItem SET unit = 'sixty'");
    try {
        // One bad row makes the whole query throw; it is not skipped in favour of readable ones.
        SpiceItemTable::queryAll(*db);
        FAIL();
    } catch (const ReferenceDatabaseError& error) {
        EXPECT_STREQ(error.what(), ("Table \"SpiceItem\", row " + item.uuid.uuidString() +
                                    ": column \"unit\" holds no number").c_str());
    }
}

TEST_F(SpectrometerDatabase, AnUpgradedArchiveIsStoredInTheDatabase) {
    createSpectrometerTables(*mock);
    // Has to come before the archives are loaded, since load takes no database argument and stores
    // an upgraded definition in the registered one.
    Spectrometer::setReferenceDatabase(mock);
    const auto file = fs::temp_directory_path() / ("upgraded-" + Support::UUID().uuidString() + ".instrument");
    // Writes a definition with the given catalogue version to the file and loads it into a fresh
    // object. It uses writeArchive because save would replace that version with the current one.
    // The version number follows from it, 1.5 giving 15, and each call overwrites the file.
    const auto archived = [&](float catalogVersion) {
        auto s = Spectrometer::make();
        s->family.write("TAVO");
        s->version.write(int64_t(catalogVersion * 10));
        s->catalogVersion.write(catalogVersion);
        writeArchive(*s, file);
        auto loaded = Spectrometer::make();
        load(*loaded, file);
        return loaded;
    };
    const auto old = archived(1.5f);
    const auto stored = storedSpectrometer(*mock, old->uuid.read());
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)->family.read(), "TAVO");
    // The archive held 1.5, so finding the current version in the row shows that the definition
    // was upgraded before it was stored.
    EXPECT_EQ((*stored)->catalogVersion.read(), currentCatalogVersion);
    // A definition already of the current version is not written.
    const auto current = archived(currentCatalogVersion);
    EXPECT_FALSE(storedSpectrometer(*mock, current->uuid.read()));
    // Still the single row of the upgraded definition: loading the current one added nothing.
    EXPECT_EQ(rows("Spectrometer"), 1);
    fs::remove(file);
}
