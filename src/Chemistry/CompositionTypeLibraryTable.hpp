#pragma once
// The "CompositionTypeLibraryTable" table of the reference database (the
// suffix is part of the stored name): one row per composition catalog with
// the ordered UUIDs of its member composition types ("compositionTypes"); the
// members are rows of "CompositionType". A library is written with its
// members in one savepoint; an update sets the stored revision + 1.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/CompositionTypeLibrary.hpp"
#include "Chemistry/LibraryTable.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

using CompositionTypeLibraryRecord = LibraryRecord<CompositionTypeLibrary>;

struct CompositionTypeLibraryTable {
    using Item = CompositionTypeLibraryRecord;
    static constexpr std::string_view table = "CompositionTypeLibraryTable";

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
    static void insert(const CompositionTypeLibrary& library, SQLite::Database& db);
    static bool update(const Item& item, SQLite::Database& db) { return update(*item.library, db); }
    static bool update(const CompositionTypeLibrary& library, SQLite::Database& db);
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

    static std::optional<int64_t> revision(const Support::UUID& uuid, SQLite::Database& db);
    static bool setCompositionTypes(const std::vector<Support::UUID>& compositionTypes, const Support::UUID& library,
                                SQLite::Database& db);
    static std::vector<std::pair<Support::UUID, std::vector<Support::UUID>>> compositionTypeLists(SQLite::Database& db);
    static std::vector<std::pair<std::string, Support::UUID>> libraryNames(SQLite::Database& db);
    static std::vector<std::pair<std::string, Support::UUID>> libraryIdentifiers(SQLite::Database& db);
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::CompositionTypeLibraryTable>);
