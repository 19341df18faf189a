#pragma once
// Whole instrument definitions in the reference database: the table
// "AuxiliaryDefinitionTable" of waveform definitions (each with its grid
// sensor and fit parameters in their own tables), the table "Spectrometer"
// (one row per definition, its children named by uuid), the creation and
// removal of every instrument table, and the one upgrade that brings the
// tables of an older database file to the current layout.
//
// The creation statements are the tables' first layouts; the columns added
// later come from upgradeInstrumentTables, which createSpectrometerTables runs
// at its end. Writing a whole spectrometer, creating the tables and the
// upgrade each run in one savepoint: a failure leaves every table as it was.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Instruments/tables/DefinitionTables.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Instruments/definitions/WaveformDefinition.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Instruments {

// A list of single-precision numbers kept in one blob column: {"array":
// [reals]} as a binary property list, the data object at the root of a keyed
// archive. A blob that does not decode gives none.
struct FloatArray {
    std::vector<float> array;
    std::vector<uint8_t> blobValue() const;
    static std::optional<FloatArray> fromBlob(std::span<const uint8_t> blob);
    friend bool operator==(const FloatArray&, const FloatArray&) = default;
};

struct WaveformDefinitionTable : TableRows::KeyedTable<WaveformDefinitionTable, WaveformDefinition> {
    static constexpr std::string_view table = "AuxiliaryDefinitionTable";
    static constexpr std::string_view typeName = "WaveformDefinitionTable";
    // All 31 columns; the first layout creates 26 of them.
    static std::span<const TableRows::ColumnDefinition> columns();
    static void create(SQLite::Database& db);
    static Support::UUID uuidOf(const Item& item) { return item.uuid; }
    static std::vector<TableRows::Assignment> assignments(const Item& item);
    // The row's own columns: no grid sensor, no fit parameters.
    static WaveformDefinition definition(const TableRows::Row& row);
    // The row completed with its grid sensor and fit parameters.
    static Item decode(const TableRows::Row& row, SQLite::Database& db);
    // The row, then the grid sensor and the parameters (upserted).
    static void insert(const Item& item, SQLite::Database& db);
    // The grid sensor and the parameters (upserted; false when a stored one
    // did not update), then the row; false when no row has the uuid.
    static bool update(const Item& item, const Support::UUID& uuid, SQLite::Database& db);
    static bool update(const Item& item, SQLite::Database& db) { return update(item, item.uuid, db); }
    // Gives every row flagged with a grid feature a stored triangle sensor
    // with one grid at its grid-to-target distance.
    static void migrateGridSensorDefinitions(SQLite::Database& db);
};

// The row of one spectrometer definition.
struct SpectrometerRecord {
    std::shared_ptr<Spectrometer> spectrometer;
    SpectrometerRecord(std::shared_ptr<Spectrometer> s) : spectrometer(std::move(s)) {}
    static std::shared_ptr<Support::ReferenceDatabase> referenceDatabase() { return Spectrometer::referenceDatabase(); }
};

struct SpectrometerTable : TableRows::KeyedTable<SpectrometerTable, SpectrometerRecord> {
    static constexpr std::string_view table = "Spectrometer";
    static constexpr std::string_view typeName = "SpectrometerTable";
    static constexpr std::string_view nameColumn = "instrumentName";
    // All 52 columns; the first layout creates 49 of them.
    static std::span<const TableRows::ColumnDefinition> columns();
    static void create(SQLite::Database& db);
    static Support::UUID uuidOf(const Item& item) { return item.spectrometer->uuid.read(); }
    // Every column but uuid and id; `revision` is written as given.
    static std::vector<TableRows::Assignment> assignments(const Spectrometer& s, int64_t revision);
    static std::vector<TableRows::Assignment> assignments(const Item& item) {
        return assignments(*item.spectrometer, item.spectrometer->revision.read());
    }
    // The row's own columns, every child list empty.
    static std::shared_ptr<Spectrometer> basicSpectrometer(const TableRows::Row& row);
    // The row with its children from their tables.
    static Item decode(const TableRows::Row& row, SQLite::Database& db);
    // The row (id -1, the definition's revision), then every child upserted.
    static void insert(const Item& item, SQLite::Database& db);
    // Children brought in line (removed ones deleted, others upserted), then
    // the row with the stored revision + 1. False when a child did not update
    // or no row has the uuid. The definition itself is not changed.
    static bool update(const Item& item, const Support::UUID& uuid, SQLite::Database& db);
    static bool update(const Item& item, SQLite::Database& db) { return update(item, uuidOf(item), db); }

    static bool exists(const std::string& family, int64_t version, SQLite::Database& db);
    using KeyedTable::exists;
    static std::vector<Item> query(const std::string& family, int64_t version, SQLite::Database& db);
    using KeyedTable::query;
    // Each name once, in row order.
    static std::vector<std::string> instrumentNames(SQLite::Database& db);
    // Each family once, sorted by the collator without regard to case (stable).
    static std::vector<std::string> families(SQLite::Database& db);
    // Ascending, duplicates kept.
    static std::vector<int64_t> versions(const std::string& family, SQLite::Database& db);
    static std::vector<int64_t> ids(SQLite::Database& db);
    static std::optional<int64_t> revision(const Support::UUID& uuid, SQLite::Database& db);
};

static_assert(Support::ReferenceDatabaseTable<WaveformDefinitionTable>);
static_assert(Support::ReferenceDatabaseTable<SpectrometerTable>);

// Adds what older layouts lack (each column only when missing, the grid
// sensors of flagged waveform definitions with their column) and creates
// missing instrument tables; in one savepoint.
void upgradeInstrumentTables(SQLite::Database& db);

// ---- whole spectrometers on a reference database (noDataBaseConnection without a connection) ----

// The nine tables in their order, then the upgrade; in one savepoint.
void createSpectrometerTables(const Support::ReferenceDatabase& database);
void dropSpectrometerTables(const Support::ReferenceDatabase& database);
bool spectrometerExists(const Support::ReferenceDatabase& database, const std::string& family, int64_t version);
std::vector<std::shared_ptr<Spectrometer>> spectrometers(const Support::ReferenceDatabase& database,
                                                         const std::string& family, int64_t version);
std::optional<std::shared_ptr<Spectrometer>> firstSpectrometer(const Support::ReferenceDatabase& database,
                                                                const std::optional<std::string>& name);
std::vector<std::string> spectrometerNames(const Support::ReferenceDatabase& database);
std::vector<std::string> spectrometerFamilies(const Support::ReferenceDatabase& database);
std::vector<int64_t> spectrometerVersions(const Support::ReferenceDatabase& database, const std::string& family);
std::vector<int64_t> spectrometerIDs(const Support::ReferenceDatabase& database);
std::optional<std::shared_ptr<Spectrometer>> storedSpectrometer(const Support::ReferenceDatabase& database,
                                                                const Support::UUID& uuid);
// Inserts or updates the definition with all its children, in one savepoint.
void upsertSpectrometer(const Support::ReferenceDatabase& database, const std::shared_ptr<Spectrometer>& spectrometer);
// The spectrometer's row only; its children stay in their tables.
void deleteSpectrometer(const Support::ReferenceDatabase& database, const Support::UUID& uuid);

} // namespace Instruments
