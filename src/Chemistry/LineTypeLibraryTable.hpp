#pragma once
// The "LineTypeLibrary" table of the reference database: one row per
// line-type catalog with its own properties, the description of the cluster
// catalog it is linked to, and the ordered UUIDs of its member line types
// ("lineTypes", a UUIDArray); the members themselves are rows of "LineType".
// The line-type deletion and replacement keep the member lists through it.
//
// Writes that touch several rows run in one savepoint. An update sets the
// stored revision + 1 (a revision at the largest value stays there).

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Support/core/UUID.hpp"

namespace Chemistry {

struct LineTypeLibraryTable {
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

    // True when exactly one row has the uuid.
    static bool exists(const Support::UUID& uuid, SQLite::Database& db);
    // True when exactly one row has the identifier.
    static bool exists(const std::string& identifier, SQLite::Database& db);
    static void deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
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
    static std::map<std::string, Support::UUID> getNameDictionary(SQLite::Database& db);
};

// The stored revision after one more update.
int64_t nextRevision(int64_t stored);

} // namespace Chemistry
