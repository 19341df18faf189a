#pragma once
// The "Reference" table of the reference database: one row per bibliographic
// reference keyed by its "id" text, with the kind as its number, the fifteen
// optional texts (NULL when absent) and the write stamps "build" and
// "updatedAt", which are never read back. Reference libraries write and read
// their references through it. Every failure is a ReferenceDatabaseError.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/samples/Reference.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

struct ReferenceTable {
    using Item = Reference;
    static constexpr std::string_view table = "Reference";
    static constexpr std::string_view keyColumn = "id";

    static void drop(SQLite::Database& db);
    static void create(SQLite::Database& db);
    static bool tableExists(SQLite::Database& db);
    static bool columnExists(const std::string& column, SQLite::Database& db);
    static std::vector<std::string> addMissingColumns(SQLite::Database&) { return {}; }

    static bool exists(const Support::UUID& uuid, SQLite::Database& db);
    static bool exists(const Item& item, SQLite::Database& db) { return exists(item.id(), db); }
    static void insert(const Item& item, SQLite::Database& db);
    static bool update(const Item& item, SQLite::Database& db);
    static void deleteItem(const Item& item, SQLite::Database& db) { deleteItems({item.id()}, db); }
    static void deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    static std::vector<Item> queryAll(SQLite::Database& db);
    static std::optional<Item> query(const Support::UUID& uuid, SQLite::Database& db);
    // In the order of the list, each UUID as often as given; UUIDs without a row are skipped.
    static std::vector<Item> query(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    // Not supported by this table (programming errors).
    static std::vector<Item> query(const std::string& name, SQLite::Database& db);
    static std::map<std::string, Support::UUID> getNameDictionary(SQLite::Database& db);
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::ReferenceTable>);
