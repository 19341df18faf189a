#pragma once
// The "LineTypeLibrary" table of the reference database: one row per
// line-type catalog with its own properties, the description of the cluster
// catalog it is linked to, and the ordered UUIDs of its member line types
// ("lineTypes", a UUIDArray); the members themselves are rows of "LineType".
// A library is written with its members in one savepoint (a member whose
// uuid has a row is updated, its usage columns kept; the others are inserted);
// an update sets the stored revision + 1 (a revision at the largest value
// stays there). Reads give libraries with their members, sorted by mass except
// in `queryAll`; a row's absent cluster catalog reads as the default one.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/LibraryTable.hpp"
#include "Chemistry/LineTypeLibrary.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

using LineTypeLibraryRecord = LibraryRecord<LineTypeLibrary>;

struct LineTypeLibraryTable {
    using Item = LineTypeLibraryRecord;
    static constexpr std::string_view table = "LineTypeLibrary";

    static void drop(SQLite::Database& db);
    static void create(SQLite::Database& db);
    static bool tableExists(SQLite::Database& db);
    static bool columnExists(const std::string& column, SQLite::Database& db);
    // Column adders: each adds its column unless present; true when it added it.
    static bool addIsDefaultColumn(SQLite::Database& db);
    static bool addPrivateAccessColumn(SQLite::Database& db);
    static bool addClusterCatalogUUIDColumn(SQLite::Database& db);
    // Every adder above; the names of the columns added, in order.
    static std::vector<std::string> addMissingColumns(SQLite::Database& db);

    // True when exactly one row has the uuid (or the identifier).
    static bool exists(const Support::UUID& uuid, SQLite::Database& db);
    static bool exists(const Item& item, SQLite::Database& db) { return exists(item.library->uuid(), db); }
    static bool exists(const std::string& identifier, SQLite::Database& db);
    static void insert(const Item& item, SQLite::Database& db) { insert(*item.library, db); }
    static void insert(const LineTypeLibrary& library, SQLite::Database& db);
    static bool update(const Item& item, SQLite::Database& db) { return update(*item.library, db); }
    static bool update(const LineTypeLibrary& library, SQLite::Database& db);
    // The library's row; its member line types stay.
    static void deleteItem(const Item& item, SQLite::Database& db) { deleteItems({item.library->uuid()}, db); }
    static void deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    static std::vector<Item> queryAll(SQLite::Database& db);
    static std::optional<Item> query(const Support::UUID& uuid, SQLite::Database& db);
    static std::vector<Item> query(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    static std::vector<Item> query(const std::string& name, SQLite::Database& db);
    static std::optional<Item> queryIdentifier(const std::string& identifier, SQLite::Database& db);
    static std::optional<Item> queryIDLName(const std::string& nameIDL, SQLite::Database& db);
    // Name to uuid; of equal names the first in name order.
    static std::map<std::string, Support::UUID> getNameDictionary(SQLite::Database& db);

    // The stored revision of the uuid's first row.
    static std::optional<int64_t> revision(const Support::UUID& uuid, SQLite::Database& db);
    // Replaces the member list (stamps and revision + 1) without touching "LineType";
    // false without a row.
    static bool setLineTypes(const std::vector<Support::UUID>& lineTypes, const Support::UUID& library,
                             SQLite::Database& db);
    // The member list of every row whose uuid parses and whose list is not NULL.
    static std::vector<std::pair<Support::UUID, std::vector<Support::UUID>>> lineTypeLists(SQLite::Database& db);
    // (name, uuid) of every row, sorted by name ignoring case; equal names keep their order.
    static std::vector<std::pair<std::string, Support::UUID>> libraryNames(SQLite::Database& db);
    // (identifier, uuid) of every row, in the database's order.
    static std::vector<std::pair<std::string, Support::UUID>> libraryIdentifiers(SQLite::Database& db);
    // The member step of a new library's row: every line type written, then the list.
    static void writeMembers(const std::vector<LineType>& lineTypes, const Support::UUID& library,
                             SQLite::Database& db);
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::LineTypeLibraryTable>);
