#pragma once
// The "MaterialTable" table of the reference database: one row per material
// keyed by its "id" text. Densities are stored in kg/m³ and the coating
// thickness in metres, converted from whatever unit the material holds; the
// record's creation and change dates are not stored. The table is created with
// twelve columns and gets "name" from its one adder. Every failure is a
// ReferenceDatabaseError; a row that cannot be read names table and column.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/samples/Material.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

struct MaterialTable {
    using Item = Material;
    static constexpr std::string_view table = "MaterialTable";

    static void drop(SQLite::Database& db);
    static void create(SQLite::Database& db);
    static bool tableExists(SQLite::Database& db);
    static bool columnExists(const std::string& column, SQLite::Database& db);
    // Adds "name" (TEXT NOT NULL DEFAULT '') unless the table has it; true when it did.
    static bool addNameColumnIfNeeded(SQLite::Database& db);
    static std::vector<std::string> addMissingColumns(SQLite::Database& db);

    static bool exists(const Support::UUID& uuid, SQLite::Database& db);
    static bool exists(const Item& item, SQLite::Database& db) { return exists(item.id(), db); }
    static void insert(const Item& item, SQLite::Database& db);
    static bool update(const Item& item, SQLite::Database& db) { return update(item, item.id(), db); }
    // Writes the material into the row of `uuid`, its "id" included.
    static bool update(const Item& item, const Support::UUID& uuid, SQLite::Database& db);
    static void deleteItem(const Item& item, SQLite::Database& db) { deleteItems({item.id()}, db); }
    static void deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    static std::vector<Item> queryAll(SQLite::Database& db);
    static std::optional<Item> query(const Support::UUID& uuid, SQLite::Database& db);
    static std::vector<Item> query(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    // The rows whose "material" (the kind) equals the text.
    static std::vector<Item> query(const std::string& kind, SQLite::Database& db);
    // Not supported by this table (a programming error).
    static std::map<std::string, Support::UUID> getNameDictionary(SQLite::Database& db);

    // The kinds in first-seen order, each once.
    static std::vector<std::string> materialKinds(SQLite::Database& db);
    // (kind, id) of every row whose id parses, sorted by kind ignoring case (stable).
    static std::vector<std::pair<std::string, Support::UUID>> materialList(SQLite::Database& db);
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::MaterialTable>);
