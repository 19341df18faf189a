#pragma once
// The compatibility pairs of the reference database (table "Compatability",
// spelled so): the UUID of a type the reference library does not hold, and
// the UUID of the known type that stands for it. The line identification
// looks pairs up and records new ones; the insert-or-update of cluster types,
// composition types, line types and references asks whether a UUID is listed
// before inserting; the start-up copies pairs between databases.
//
// A pair table: the generic item existence, insert, update, both list queries
// and the name dictionary are not supported (calling one is a programming
// error, std::logic_error). Look-ups follow one step in one direction; a text
// that is no UUID is left out of every read.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Support/storage/ReferenceDatabase.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

// A row as (uuid, compatibleWith), the compatible UUID of one uuid, or every
// uuid compatible with one UUID, depending on the operation that gives it.
struct Compatibility : Support::ReferenceDatabaseItemBase<Compatibility> {
    std::vector<Support::UUID> compatibles;
    friend bool operator==(const Compatibility& a, const Compatibility& b) { return a.compatibles == b.compatibles; }
};

struct CompatibilityTable {
    using Item = Compatibility;
    static constexpr std::string_view table = "Compatability";

    static void drop(SQLite::Database& db);
    static void create(SQLite::Database& db);
    static bool tableExists(SQLite::Database& db);
    static bool columnExists(const std::string& column, SQLite::Database& db);
    // True when exactly one row has this "uuid".
    static bool exists(const Support::UUID& uuid, SQLite::Database& db);
    static bool exists(const Item& item, SQLite::Database& db);
    static void insert(const Item& item, SQLite::Database& db);
    static bool update(const Item& item, SQLite::Database& db);
    // Deletes the rows of each UUID of `compatibles`, in order.
    static void deleteItem(const Item& item, SQLite::Database& db);
    static std::vector<Item> queryAll(SQLite::Database& db);
    // The compatible UUID of the uuid, as a one-element item.
    static std::optional<Item> query(const Support::UUID& uuid, SQLite::Database& db);
    static std::vector<Item> query(const std::vector<Support::UUID>& uuids, SQLite::Database& db);
    static std::vector<Item> query(const std::string& name, SQLite::Database& db);
    static std::map<std::string, Support::UUID> getNameDictionary(SQLite::Database& db);

    static void insert(const Support::UUID& uuid, const Support::UUID& compatibleWith, SQLite::Database& db);
    // Sets "compatibleWith" of the uuid's rows; true when exactly one row changed.
    static bool update(const Support::UUID& compatibleWith, const Support::UUID& uuid, SQLite::Database& db);
    // Updates the uuid's row, or inserts one.
    static void setCompatible(const Support::UUID& uuid, const Support::UUID& compatibleWith, SQLite::Database& db);
    // Updates the uuid's row when there is one.
    static void updateCompatible(const Support::UUID& uuid, const Support::UUID& compatibleWith, SQLite::Database& db);
    static std::optional<Support::UUID> compatibleUUID(const Support::UUID& uuid, SQLite::Database& db);
    // Every uuid compatible with the UUID; none when there is none.
    static std::optional<Item> compatibility(const Support::UUID& with, SQLite::Database& db);
    // Every row as (uuid, compatibleWith), texts that are no UUID left out.
    static std::vector<std::vector<Support::UUID>> pairs(SQLite::Database& db);
};

static_assert(Support::ReferenceDatabaseTable<CompatibilityTable>);

// The operations of a reference database on its compatibility pairs.
std::optional<Support::UUID> compatibleUUID(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
std::optional<Compatibility> compatibility(const Support::ReferenceDatabase& database, const Support::UUID& with);
void setCompatible(const Support::ReferenceDatabase& database, const Support::UUID& uuid,
                   const Support::UUID& compatibleWith);
void updateCompatible(const Support::ReferenceDatabase& database, const Support::UUID& uuid,
                      const Support::UUID& compatibleWith);
bool compatibilityTableExists(const Support::ReferenceDatabase& database);
bool compatibilityColumnExists(const Support::ReferenceDatabase& database, const std::string& column);
void createCompatibilityTable(const Support::ReferenceDatabase& database);
void dropCompatibilityTable(const Support::ReferenceDatabase& database);

} // namespace Chemistry
