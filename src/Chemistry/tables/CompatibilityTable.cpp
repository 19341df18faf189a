/*
 * Stores which UUID is compatible with which, as one directed row per uuid. Look-ups run in both
 * directions: from a uuid to its single partner, and from a partner back to every uuid that names
 * it. Both go through one helper that selects by one column and returns the other. The item-wise
 * operations that do not fit such rows stop with an error. The free functions at the end offer the
 * same operations on a reference database, reading over its connection and writing through
 * perform.
 */
#include "Chemistry/tables/CompatibilityTable.hpp"

#include <array>

#include "Chemistry/tables/ChemistryTable.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

using namespace ChemistryTable;
namespace SQL = Support::ReferenceDatabaseSQL;

namespace {

constexpr std::string_view T = CompatibilityTable::table;
// The uuid is the primary key, so a uuid has at most one partner, while one partner may be named
// by many rows.
constexpr std::array<Column, 2> columns{{{"uuid", "TEXT", false, true}, {"compatibleWith", "TEXT"}}};
// The positions matter: 0 is "uuid" and 1 is "compatibleWith" wherever rows are read below.
constexpr std::array<std::string_view, 2> names{"uuid", "compatibleWith"};

// The parsed UUIDs of one column of the selected rows; texts that do not parse are left out.
std::vector<Support::UUID> uuidsOf(SQLite::Database& db, size_t wanted, std::string_view filter,
                                   const std::string& text) {
    // `wanted` is a position in names and `filter` a column name: 1 with "uuid" gives the partner
    // of a uuid, 0 with "compatibleWith" gives the uuids that name a partner.
    std::vector<Support::UUID> found;
    for (const auto& key : selectRows(db, T, names,
                                      "SELECT " + q("uuid") + ", " + q("compatibleWith") + " FROM " + q(T) +
                                          " WHERE " + q(filter) + " = ?",
                                      {text}, [&](const RowReader& row) { return row.text(wanted); }))
        if (auto uuid = Support::UUID::parse(key)) found.push_back(*uuid);
    return found;
}

} // namespace

void CompatibilityTable::drop(SQLite::Database& db) { SQL::dropTable(db, T); }
void CompatibilityTable::create(SQLite::Database& db) { createTable(db, T, columns); }
bool CompatibilityTable::tableExists(SQLite::Database& db) { return SQL::tableExists(db, T); }
bool CompatibilityTable::columnExists(const std::string& column, SQLite::Database& db) {
    return SQL::columnExists(db, T, column);
}

bool CompatibilityTable::exists(const Support::UUID& uuid, SQLite::Database& db) {
    return countRows(db, T, "uuid", uuid.uuidString()) == 1;
}

// This and the next five functions need no return value because unsupported() is declared
// [[noreturn]].
bool CompatibilityTable::exists(const Item&, SQLite::Database&) {
    unsupported("Method must not be called on CompatibilityTable");
}
void CompatibilityTable::insert(const Item&, SQLite::Database&) {
    unsupported("insert(_, in:) must not be called on CompatibilityTable");
}
bool CompatibilityTable::update(const Item&, SQLite::Database&) {
    unsupported("update(_, in:) -> Bool must not be called on CompatibilityTable");
}
std::vector<Compatibility> CompatibilityTable::query(const std::vector<Support::UUID>&, SQLite::Database&) {
    unsupported("query(for:, in:) -> [Compatibility] must not be called on CompatibilityTable");
}
std::vector<Compatibility> CompatibilityTable::query(const std::string&, SQLite::Database&) {
    unsupported("query(for:, in:) -> [Compatibility] must not be called on CompatibilityTable");
}
std::map<std::string, Support::UUID> CompatibilityTable::getNameDictionary(SQLite::Database&) {
    unsupported("getNameDictionary(from:) -> [String : UUID] must not be called on Compatability");
}

void CompatibilityTable::deleteItem(const Item& item, SQLite::Database& db) {
    // Only the key column is matched: for an item {A, B} the rows keyed A and B go, but a row C
    // with partner A stays. An item from query(A) holds just the partner B, so deleting it removes
    // the row keyed B, not the one keyed A.
    for (const auto& uuid : item.compatibles) SQL::deleteRows(db, T, "uuid", uuid.uuidString());
}

std::vector<Compatibility> CompatibilityTable::queryAll(SQLite::Database& db) {
    std::vector<Compatibility> items;
    // Gives one item per row, holding the uuid followed by its partner.
    for (auto& pair : pairs(db)) items.push_back({{}, std::move(pair)});
    return items;
}

std::optional<Compatibility> CompatibilityTable::query(const Support::UUID& uuid, SQLite::Database& db) {
    auto found = compatibleUUID(uuid, db);
    if (!found) return std::nullopt;
    // The item holds the partner alone, without the uuid asked for, unlike the items of queryAll.
    return Compatibility{{}, {*found}};
}

void CompatibilityTable::insert(const Support::UUID& uuid, const Support::UUID& compatibleWith,
                                SQLite::Database& db) {
    // A second row for the same uuid violates the primary key, so callers that may meet an
    // existing row use setCompatible.
    execute(db, "INSERT INTO " + q(T) + " (" + q("uuid") + ", " + q("compatibleWith") + ") VALUES (?, ?)",
            {uuid.uuidString(), compatibleWith.uuidString()});
}

// The partner comes first here, the reverse of insert. Both arguments have the same type, so the
// compiler does not notice a swap.
bool CompatibilityTable::update(const Support::UUID& compatibleWith, const Support::UUID& uuid,
                                SQLite::Database& db) {
    return execute(db, "UPDATE " + q(T) + " SET " + q("compatibleWith") + " = ? WHERE " + q("uuid") + " = ?",
                   {compatibleWith.uuidString(), uuid.uuidString()}) == 1;
}

void CompatibilityTable::setCompatible(const Support::UUID& uuid, const Support::UUID& compatibleWith,
                                       SQLite::Database& db) {
    // Only the given direction is written: setting (A, B) and then (A, C) leaves the single row A
    // to C, and no row for B or C is made.
    if (exists(uuid, db))
        (void)update(compatibleWith, uuid, db);
    else
        insert(uuid, compatibleWith, db);
}

void CompatibilityTable::updateCompatible(const Support::UUID& uuid, const Support::UUID& compatibleWith,
                                          SQLite::Database& db) {
    // A uuid without a row is left without one, and the caller is not told.
    if (exists(uuid, db)) (void)update(compatibleWith, uuid, db);
}

std::optional<Support::UUID> CompatibilityTable::compatibleUUID(const Support::UUID& uuid, SQLite::Database& db) {
    // The key allows one row at most, so taking the first is exact. None means either no row or a
    // partner text that does not parse.
    auto found = uuidsOf(db, 1, "uuid", uuid.uuidString());
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::optional<Compatibility> CompatibilityTable::compatibility(const Support::UUID& with, SQLite::Database& db) {
    // Rows A to C and B to C give {A, B} for C; the query sets no order, so callers should not
    // rely on one.
    auto found = uuidsOf(db, 0, "compatibleWith", with.uuidString());
    if (found.empty()) return std::nullopt;
    return Compatibility{{}, std::move(found)};
}

std::vector<std::vector<Support::UUID>> CompatibilityTable::pairs(SQLite::Database& db) {
    // SELECT * works whatever the stored column order, since the layout finds each position by
    // name.
    return selectRows(db, T, names, "SELECT * FROM " + q(T), {}, [](const RowReader& row) {
        std::vector<Support::UUID> pair;
        // The uuid is read before its partner. A text that does not parse is skipped, so a pair
        // can have fewer than two entries.
        for (size_t column : {0u, 1u})
            if (auto uuid = Support::UUID::parse(row.text(column))) pair.push_back(*uuid);
        return pair;
    });
}

// ---- on a reference database ----

std::optional<Support::UUID> compatibleUUID(const Support::ReferenceDatabase& database, const Support::UUID& uuid) {
    // The read uses the connection directly, so the database must have one at this point.
    return CompatibilityTable::compatibleUUID(uuid, *database.connection());
}

std::optional<Compatibility> compatibility(const Support::ReferenceDatabase& database, const Support::UUID& with) {
    return CompatibilityTable::compatibility(with, *database.connection());
}

void setCompatible(const Support::ReferenceDatabase& database, const Support::UUID& uuid,
                   const Support::UUID& compatibleWith) {
    database.perform([&](SQLite::Database& db) { CompatibilityTable::setCompatible(uuid, compatibleWith, db); });
}

void updateCompatible(const Support::ReferenceDatabase& database, const Support::UUID& uuid,
                      const Support::UUID& compatibleWith) {
    database.perform([&](SQLite::Database& db) { CompatibilityTable::updateCompatible(uuid, compatibleWith, db); });
}

bool compatibilityTableExists(const Support::ReferenceDatabase& database) {
    return database.tableExists<CompatibilityTable>();
}

bool compatibilityColumnExists(const Support::ReferenceDatabase& database, const std::string& column) {
    return database.columnExists<CompatibilityTable>(column);
}

void createCompatibilityTable(const Support::ReferenceDatabase& database) {
    // Creating fails if the table is already there; compatibilityTableExists tells beforehand.
    database.perform([](SQLite::Database& db) { CompatibilityTable::create(db); });
}

void dropCompatibilityTable(const Support::ReferenceDatabase& database) {
    database.perform([](SQLite::Database& db) { CompatibilityTable::drop(db); });
}

} // namespace Chemistry
