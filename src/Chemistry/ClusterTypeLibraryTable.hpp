#pragma once
// The "ClusterTypeLibrary" table of the reference database: one row per
// cluster catalog with the ordered UUIDs of its member cluster types
// ("clusterTypes"); the members are rows of "ClusterType". A library is
// written with its members in one savepoint; an update sets the stored
// revision + 1. The look-up by name gives libraries without members.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/ClusterTypeLibrary.hpp"
#include "Chemistry/LibraryTable.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

using ClusterTypeLibraryRecord = LibraryRecord<ClusterTypeLibrary>;

struct ClusterTypeLibraryTable {
    using Item = ClusterTypeLibraryRecord;
    static constexpr std::string_view table = "ClusterTypeLibrary";

    static void drop(SQLite::Database& db);
    static void create(SQLite::Database& db);
    static bool tableExists(SQLite::Database& db);
    static bool columnExists(const std::string& column, SQLite::Database& db);
    static bool addIsDefaultColumn(SQLite::Database& db);
    static std::vector<std::string> addMissingColumns(SQLite::Database& db);

    static bool exists(const Support::UUID& uuid, SQLite::Database& db);
    static bool exists(const Item& item, SQLite::Database& db) { return exists(item.library->uuid(), db); }
    static bool exists(const std::string& identifier, SQLite::Database& db);
    static void insert(const Item& item, SQLite::Database& db) { insert(*item.library, db); }
    static void insert(const ClusterTypeLibrary& library, SQLite::Database& db);
    static bool update(const Item& item, SQLite::Database& db) { return update(*item.library, db); }
    static bool update(const ClusterTypeLibrary& library, SQLite::Database& db);
    static void deleteItem(const Item& item, SQLite::Database& db) { deleteItems({item.library->uuid()}, db); }
    static void deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    static std::vector<Item> queryAll(SQLite::Database& db);
    static std::optional<Item> query(const Support::UUID& uuid, SQLite::Database& db);
    static std::vector<Item> query(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    static std::vector<Item> query(const std::string& name, SQLite::Database& db);
    static std::optional<Item> queryIdentifier(const std::string& identifier, SQLite::Database& db);
    static std::optional<Item> queryIDLName(const std::string& nameIDL, SQLite::Database& db);
    // Name to uuid, a later row of the same name replacing an earlier one.
    static std::map<std::string, Support::UUID> getNameDictionary(SQLite::Database& db);

    static std::optional<int64_t> revision(const Support::UUID& uuid, SQLite::Database& db);
    static bool setClusterTypes(const std::vector<Support::UUID>& clusterTypes, const Support::UUID& library,
                                SQLite::Database& db);
    static std::vector<std::pair<Support::UUID, std::vector<Support::UUID>>> clusterTypeLists(SQLite::Database& db);
    static std::vector<std::pair<std::string, Support::UUID>> libraryNames(SQLite::Database& db);
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::ClusterTypeLibraryTable>);
