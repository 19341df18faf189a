#pragma once
// Reference-database tables of instrument parts: artefacts ("ArtefactDefinition")
// and electrodes ("ElectrodeDefinition"). Rows are keyed by the upper-case
// uuid text; every value is a bound parameter; every failure is a
// ReferenceDatabaseError. A row whose uuid text does not parse reads under a
// fresh uuid and is left out of the name dictionary.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Instruments/ElectrodeDefinition.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"
#include "Waveforms/ArtefactDefinition.hpp"

namespace Instruments {

// Artefact definitions keep no flat amplitude column in this table: they read back with 0.
struct ArtefactRecord : Support::ReferenceDatabaseItemBase<ArtefactRecord> {
    std::shared_ptr<Waveforms::ArtefactDefinition> artefact;
};

struct ArtefactDefinitionTable {
    using Item = ArtefactRecord;
    static constexpr std::string_view table = "ArtefactDefinition";
    static void drop(SQLite::Database& db);
    static void create(SQLite::Database& db);
    static bool tableExists(SQLite::Database& db);
    static bool columnExists(const std::string& column, SQLite::Database& db);
    static bool exists(const Support::UUID& uuid, SQLite::Database& db);
    static bool exists(const Item& item, SQLite::Database& db);
    static void insert(const Item& item, SQLite::Database& db);
    static bool update(const Item& item, SQLite::Database& db);
    static void deleteItem(const Item& item, SQLite::Database& db);
    static void deleteItem(const Support::UUID& uuid, SQLite::Database& db);
    static std::vector<Item> queryAll(SQLite::Database& db);
    static std::optional<Item> query(const Support::UUID& uuid, SQLite::Database& db);
    static std::vector<Item> query(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    static std::vector<Item> query(const std::string& name, SQLite::Database& db);
    static std::vector<std::pair<std::string, Support::UUID>> nameList(SQLite::Database& db);
    static std::map<std::string, Support::UUID> getNameDictionary(SQLite::Database& db);
};

struct ElectrodeDefinitionTable {
    using Item = ElectrodeDefinition;
    static constexpr std::string_view table = "ElectrodeDefinition";
    static void drop(SQLite::Database& db);
    static void create(SQLite::Database& db);
    static bool tableExists(SQLite::Database& db);
    static bool columnExists(const std::string& column, SQLite::Database& db);
    static bool exists(const Support::UUID& uuid, SQLite::Database& db);
    static bool exists(const Item& item, SQLite::Database& db);
    static void insert(const Item& item, SQLite::Database& db);
    static bool update(const Item& item, SQLite::Database& db);
    static void deleteItem(const Item& item, SQLite::Database& db);
    static void deleteItem(const Support::UUID& uuid, SQLite::Database& db);
    static std::vector<Item> queryAll(SQLite::Database& db);
    static std::optional<Item> query(const Support::UUID& uuid, SQLite::Database& db);
    static std::vector<Item> query(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    static std::vector<Item> query(const std::string& name, SQLite::Database& db);
    static std::vector<std::pair<std::string, Support::UUID>> nameList(SQLite::Database& db);
    static std::map<std::string, Support::UUID> getNameDictionary(SQLite::Database& db);
};

static_assert(Support::ReferenceDatabaseTable<ArtefactDefinitionTable>);
static_assert(Support::ReferenceDatabaseTable<ElectrodeDefinitionTable>);

// The stored electrode of this uuid. None while no reference database is set;
// ReferenceDatabaseError::notFound ("Electrode with UUID … is not in data base")
// when the table has no such row.
std::optional<ElectrodeDefinition> loadElectrode(const Support::UUID& uuid);
// The stored electrode; noDataBaseConnection without a reference database.
ElectrodeDefinition electrodeDefinition(const Support::UUID& uuid);

} // namespace Instruments
