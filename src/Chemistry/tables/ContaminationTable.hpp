#pragma once
// The "Contamination" table of the reference database: one row per target
// contaminant, keyed by its uuid text, with the two species' uuid texts (NULL
// when absent), the control parameter and model as their numbers, the model
// parameters and their uncertainties as DoubleArray blobs, the thresholds, and
// the build and time of the last write ("id" always holds -1). Targets write
// their contaminations through it and list them by uuid. Every failure is a
// ReferenceDatabaseError; a row that cannot be read names table and column.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/samples/Contamination.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

struct ContaminationTable {
    using Item = Contamination;
    static constexpr std::string_view table = "Contamination";

    static void drop(SQLite::Database& db);
    static void create(SQLite::Database& db);
    static bool tableExists(SQLite::Database& db);
    static bool columnExists(const std::string& column, SQLite::Database& db);

    static bool exists(const Support::UUID& uuid, SQLite::Database& db);
    static bool exists(const Item& item, SQLite::Database& db) { return exists(item.uuid, db); }
    static void insert(const Item& item, SQLite::Database& db);
    static bool update(const Item& item, SQLite::Database& db) { return update(item, item.uuid, db); }
    // Rewrites the row of `uuid` with the contamination (its own uuid included).
    static bool update(const Item& item, const Support::UUID& uuid, SQLite::Database& db);
    static void deleteItem(const Item& item, SQLite::Database& db) { deleteItems({item.uuid}, db); }
    static void deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    static std::vector<Item> queryAll(SQLite::Database& db);
    static std::optional<Item> query(const Support::UUID& uuid, SQLite::Database& db);
    // One read per uuid, in list order; a uuid without a row is left out.
    static std::vector<Item> query(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    // Not supported by this table (programming errors).
    static std::vector<Item> query(const std::string& name, SQLite::Database& db);
    static std::map<std::string, Support::UUID> getNameDictionary(SQLite::Database& db);

    static std::vector<Item> contaminations(const Support::UUID& specie, SQLite::Database& db);
    static std::vector<Item> contaminationsWithReferenceSpecie(const Support::UUID& referenceSpecie,
                                                               SQLite::Database& db);
    static std::vector<Item> contaminations(const std::vector<Support::UUID>& species, SQLite::Database& db);
    static std::vector<Item> contaminationsWithReferenceSpecies(const std::vector<Support::UUID>& referenceSpecies,
                                                                SQLite::Database& db);
    // The rows of both species; nothing when either is absent.
    static std::vector<Item> contaminations(const std::optional<Support::UUID>& specie,
                                            const std::optional<Support::UUID>& referenceSpecie,
                                            SQLite::Database& db);
    static bool updateSpecie(const std::optional<Support::UUID>& specie, const Support::UUID& uuid,
                             SQLite::Database& db);
    static bool updateReferenceSpecie(const std::optional<Support::UUID>& referenceSpecie, const Support::UUID& uuid,
                                      SQLite::Database& db);
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::ContaminationTable>);
