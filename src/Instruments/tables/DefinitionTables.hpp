#pragma once
// Reference-database tables of the parts of instrument definitions: artefacts
// ("ArtefactDefinition"), electrodes ("ElectrodeDefinition"), grids
// ("GridDefinitionTable"), gain stages ("GainStageDefinition"), grid sensors
// ("GridSensorDefinition"), fit parameters ("ParameterInfo") and SPICE items
// ("SpiceItem"). Rows are keyed by the upper-case uuid text; every value is a
// bound parameter; every failure is a ReferenceDatabaseError. A row whose uuid
// text does not parse reads under a fresh uuid and is left out of the name
// dictionary. Enumerations are stored as their codes and a code without a
// case reads as the type's fall-back case.
//
// Artefacts keep their flat amplitude in the column that
// upgradeInstrumentTables adds. Gain stages and waveform definitions have no
// name column: their name queries throw "Method cannot be called on …".

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Instruments/definitions/ElectrodeDefinition.hpp"
#include "Instruments/definitions/GainStageDefinition.hpp"
#include "Instruments/definitions/GridSensorDefinition.hpp"
#include "Instruments/tables/TableRows.hpp"
#include "NumericalMethods/fitting/ParameterInfo.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"
#include "Waveforms/waveform/ArtefactDefinition.hpp"
#include "spice/SpiceItem.hpp"

namespace Instruments {

struct ArtefactRecord : Support::ReferenceDatabaseItemBase<ArtefactRecord> {
    std::shared_ptr<Waveforms::ArtefactDefinition> artefact;
};

struct ParameterRecord : Support::ReferenceDatabaseItemBase<ParameterRecord> {
    std::shared_ptr<NumericalMethods::ParameterInfo> parameter;
};

struct SpiceItemRecord : Support::ReferenceDatabaseItemBase<SpiceItemRecord> {
    Spice::SpiceItem item;
};

struct ArtefactDefinitionTable : TableRows::KeyedTable<ArtefactDefinitionTable, ArtefactRecord> {
    static constexpr std::string_view table = "ArtefactDefinition";
    static constexpr std::string_view typeName = "ArtefactDefinitionTable";
    static constexpr std::string_view nameColumn = "artefactName";
    static std::span<const TableRows::ColumnDefinition> columns();
    static Support::UUID uuidOf(const Item& item) { return item.artefact->uuid(); }
    static std::vector<TableRows::Assignment> assignments(const Item& item);
    static Item decode(const TableRows::Row& row, SQLite::Database& db);
};

struct ElectrodeDefinitionTable : TableRows::KeyedTable<ElectrodeDefinitionTable, ElectrodeDefinition> {
    static constexpr std::string_view table = "ElectrodeDefinition";
    static constexpr std::string_view typeName = "ElectrodeDefinitionTable";
    static constexpr std::string_view nameColumn = "electrodeName";
    static std::span<const TableRows::ColumnDefinition> columns();
    static Support::UUID uuidOf(const Item& item) { return item.uuid; }
    static std::vector<TableRows::Assignment> assignments(const Item& item);
    static Item decode(const TableRows::Row& row, SQLite::Database& db);
};

struct GridDefinitionTable : TableRows::KeyedTable<GridDefinitionTable, GridDefinition> {
    static constexpr std::string_view table = "GridDefinitionTable";
    static constexpr std::string_view typeName = "GridDefinitionTable";
    static constexpr std::string_view nameColumn = "name";
    static std::span<const TableRows::ColumnDefinition> columns();
    static Support::UUID uuidOf(const Item& item) { return item.uuid(); }
    static std::vector<TableRows::Assignment> assignments(const Item& item);
    static Item decode(const TableRows::Row& row, SQLite::Database& db);
};

struct GainStageDefinitionTable : TableRows::KeyedTable<GainStageDefinitionTable, GainStageDefinition> {
    static constexpr std::string_view table = "GainStageDefinition";
    static constexpr std::string_view typeName = "GainStageDefinitionTable";
    static std::span<const TableRows::ColumnDefinition> columns();
    static Support::UUID uuidOf(const Item& item) { return item.uuid(); }
    static std::vector<TableRows::Assignment> assignments(const Item& item);
    static Item decode(const TableRows::Row& row, SQLite::Database& db);
    // Adds the waveform type column (old rows read as undefined); fails when it exists.
    static void addWaveformTypeColumn(SQLite::Database& db);
};

// A sensor's grids are rows of GridDefinitionTable; its row keeps their uuids.
// The queries by uuid bring the grids, queryAll and the name query do not.
struct GridSensorDefinitionTable : TableRows::KeyedTable<GridSensorDefinitionTable, GridSensorDefinition> {
    static constexpr std::string_view table = "GridSensorDefinition";
    static constexpr std::string_view typeName = "GridSensorDefinitionTable";
    static constexpr std::string_view nameColumn = "name";
    static std::span<const TableRows::ColumnDefinition> columns();
    static Support::UUID uuidOf(const Item& item) { return item.uuid; }
    static std::vector<TableRows::Assignment> assignments(const Item& item);
    // Without grids.
    static Item decode(const TableRows::Row& row, SQLite::Database& db);
    // The row, then each grid (upserted).
    static void insert(const Item& item, SQLite::Database& db);
    // Each grid (upserted), then the row; false when no row has the uuid.
    static bool update(const Item& item, const Support::UUID& uuid, SQLite::Database& db);
    static bool update(const Item& item, SQLite::Database& db) { return update(item, item.uuid, db); }
    static std::optional<Item> query(const Support::UUID& uuid, SQLite::Database& db);
    using KeyedTable::query;
};

struct ParameterInfoTable : TableRows::KeyedTable<ParameterInfoTable, ParameterRecord> {
    static constexpr std::string_view table = "ParameterInfo";
    static constexpr std::string_view typeName = "ParameterInfoTable";
    static constexpr std::string_view nameColumn = "parameterName";
    static std::span<const TableRows::ColumnDefinition> columns();
    static Support::UUID uuidOf(const Item& item) { return item.parameter->uuid(); }
    static std::vector<TableRows::Assignment> assignments(const Item& item);
    static Item decode(const TableRows::Row& row, SQLite::Database& db);
    // The stored parameters of the uuids, in their order; uuids without a row left out.
    static std::vector<std::shared_ptr<NumericalMethods::ParameterInfo>> parameters(
        const std::vector<Support::UUID>& uuids, SQLite::Database& db);
};

struct SpiceItemTable : TableRows::KeyedTable<SpiceItemTable, SpiceItemRecord> {
    static constexpr std::string_view table = "SpiceItem";
    static constexpr std::string_view typeName = "SpiceItemTable";
    static constexpr std::string_view nameColumn = "itemName";
    static std::span<const TableRows::ColumnDefinition> columns();
    static Support::UUID uuidOf(const Item& item) { return item.item.uuid; }
    static std::vector<TableRows::Assignment> assignments(const Item& item);
    // The stored id is not read: the item keeps the next identifier of the process.
    static Item decode(const TableRows::Row& row, SQLite::Database& db);
};

static_assert(Support::ReferenceDatabaseTable<ArtefactDefinitionTable>);
static_assert(Support::ReferenceDatabaseTable<ElectrodeDefinitionTable>);
static_assert(Support::ReferenceDatabaseTable<GridDefinitionTable>);
static_assert(Support::ReferenceDatabaseTable<GainStageDefinitionTable>);
static_assert(Support::ReferenceDatabaseTable<GridSensorDefinitionTable>);
static_assert(Support::ReferenceDatabaseTable<ParameterInfoTable>);
static_assert(Support::ReferenceDatabaseTable<SpiceItemTable>);

// The stored electrode of this uuid. None while no reference database is set;
// ReferenceDatabaseError::notFound ("Electrode with UUID … is not in data base")
// when the table has no such row.
std::optional<ElectrodeDefinition> loadElectrode(const Support::UUID& uuid);
// The stored electrode; noDataBaseConnection without a reference database.
ElectrodeDefinition electrodeDefinition(const Support::UUID& uuid);

} // namespace Instruments

template <>
struct Support::DatabaseValue<NumericalMethods::ParameterInfo::Side> {
    using Side = NumericalMethods::ParameterInfo::Side;
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Side side) { return int64_t(side); }
    static Side fromDatabase(int64_t stored) { return stored >= -1 && stored <= 2 ? Side(stored) : Side(0); }
};

template <>
struct Support::DatabaseValue<Spice::SpiceObject> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Spice::SpiceObject object) { return object.rawValue(); }
    static Spice::SpiceObject fromDatabase(int64_t stored) {
        return Spice::SpiceObject::fromRawValue(stored).value_or(Spice::SpiceObject::unknown);
    }
};

template <>
struct Support::DatabaseValue<Spice::SpiceFrame> {
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Spice::SpiceFrame frame) { return frame.rawValue(); }
    static Spice::SpiceFrame fromDatabase(int64_t stored) {
        return Spice::SpiceFrame::fromRawValue(stored).value_or(Spice::SpiceFrame::undefined);
    }
};

template <>
struct Support::DatabaseValue<Spice::SpiceItem::Observable> {
    using Observable = Spice::SpiceItem::Observable;
    static constexpr std::string_view declaredDatatype = "INTEGER";
    static int64_t toDatabase(Observable observable) { return int64_t(observable); }
    static Observable fromDatabase(int64_t stored) {
        return Spice::SpiceItem::observableFromRawValue(stored).value_or(Observable::none);
    }
};
