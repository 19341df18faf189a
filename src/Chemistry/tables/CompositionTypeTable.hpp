#pragma once
// The "CompositionType" table of the reference database: one row per dust
// composition class, keyed by its uuid text, with its identifiers, density
// (a 32-bit float, widened when stored), IDL colour and colour. Composition
// libraries write their members through it; the migration adds "isDefault".
// Every failure is a ReferenceDatabaseError.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/clusters/CompositionType.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

struct CompositionTypeTable {
    using Item = CompositionType;
    static constexpr std::string_view table = "CompositionType";

    static void drop(SQLite::Database& db);
    static void create(SQLite::Database& db);
    static bool tableExists(SQLite::Database& db);
    static bool columnExists(const std::string& column, SQLite::Database& db);
    // Adds "isDefault" unless present; true when it did.
    static bool addIsDefaultColumn(SQLite::Database& db);
    static std::vector<std::string> addMissingColumns(SQLite::Database& db);

    static bool exists(const Support::UUID& uuid, SQLite::Database& db);
    static bool exists(const Item& item, SQLite::Database& db) { return exists(item.uuid, db); }
    static void insert(const Item& item, SQLite::Database& db);
    static bool update(const Item& item, SQLite::Database& db);
    static void deleteItem(const Item& item, SQLite::Database& db) { deleteItems({item.uuid}, db); }
    static void deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    static std::vector<Item> queryAll(SQLite::Database& db);
    static std::optional<Item> query(const Support::UUID& uuid, SQLite::Database& db);
    static std::vector<Item> query(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    // The rows whose "name" equals the name.
    static std::vector<Item> query(const std::string& name, SQLite::Database& db);
    // Not supported by this table (a programming error).
    static std::map<std::string, Support::UUID> getNameDictionary(SQLite::Database& db);
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::CompositionTypeTable>);
