#pragma once
// The shared work of the instrument definition tables of the reference
// database: statements built from quoted identifiers with every value bound,
// rows read into owned values and looked up by column name (so tables whose
// later columns were added after the created ones read alike), and the
// operations every table offers on its "uuid" key.
//
// A row that lacks a column the reader needs, holds NULL in a required
// column or a value that cannot be read as the column's type fails the
// operation with a ReferenceDatabaseError naming the table, the row's uuid
// text and the column.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Support/core/coding/DatabaseValue.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "Support/storage/ReferenceDatabaseError.hpp"
#include "Support/storage/ReferenceDatabaseSQL.hpp"
#include "Support/storage/UUIDArray.hpp"

namespace Instruments::TableRows {

using Blob = std::vector<uint8_t>;
using Value = std::variant<std::monostate, int64_t, double, std::string, Blob>;

// One column of a CREATE statement: its name and what follows the quoted name.
struct ColumnDefinition {
    std::string_view name;
    std::string_view declaration; // "TEXT PRIMARY KEY NOT NULL", "REAL", ...
};

// One column of an INSERT or UPDATE with its bound value.
struct Assignment {
    std::string_view column;
    Value value;
};

inline Value null() { return std::monostate{}; }
inline Value value(bool b) { return int64_t(b ? 1 : 0); }
inline Value value(int64_t i) { return i; }
inline Value value(double d) { return d; }
inline Value value(float f) { return double(f); }
inline Value value(std::string s) { return s; }
inline Value value(const Support::UUID& uuid) { return uuid.uuidString(); }
// A list column's blob; a list that cannot be written is a ReferenceDatabaseError.
template <typename List>
Value blob(const List& list) {
    try {
        return list.blobValue();
    } catch (...) {
        throw Support::ReferenceDatabaseError::from(std::current_exception());
    }
}
inline Value value(const Support::UUIDArray& list) { return blob(list); }
template <typename T>
Value value(const std::optional<T>& optional) {
    return optional ? value(*optional) : null();
}
// An enumeration through its stored code.
template <typename E>
Value code(const E& e) {
    return int64_t(Support::DatabaseValue<E>::toDatabase(e));
}

// The reference database's date text, "yyyy-MM-dd'T'HH:mm:ss.SSS" in UTC
// (a date without one is refused), and its strict reading.
using Support::ReferenceDatabaseSQL::dateText;
std::optional<Support::Date> date(std::string_view text);

// One selected row, its values owned and found by column name.
class Row {
public:
    Row(std::string_view table, std::shared_ptr<const std::vector<std::string>> names, std::vector<Value> values);

    bool has(std::string_view column) const;
    bool isNull(std::string_view column) const;
    std::string text(std::string_view column) const;
    int64_t integer(std::string_view column) const;
    double real(std::string_view column) const;
    float single(std::string_view column) const { return float(real(column)); }
    bool boolean(std::string_view column) const { return integer(column) != 0; }
    std::optional<std::string> optionalText(std::string_view column) const;
    std::optional<int64_t> optionalInteger(std::string_view column) const;
    std::optional<double> optionalReal(std::string_view column) const;
    std::optional<Blob> optionalBlob(std::string_view column) const;
    // The uuid column's value; a text that is no uuid gives a fresh one.
    Support::UUID uuid() const;
    Support::Date dateValue(std::string_view column) const;
    // A list column: NULL and a blob that does not decode are absent.
    std::optional<Support::UUIDArray> uuidList(std::string_view column) const;
    template <typename E>
    E enumeration(std::string_view column) const {
        return Support::DatabaseValue<E>::fromDatabase(integer(column));
    }

    [[noreturn]] void unreadable(std::string_view column, std::string_view what) const;

private:
    const Value* find(std::string_view column) const;
    const Value& required(std::string_view column) const;

    std::string_view table_;
    std::shared_ptr<const std::vector<std::string>> names_;
    std::vector<Value> values_;
};

std::string q(std::string_view identifier);

void createTable(SQLite::Database& db, std::string_view table, std::span<const ColumnDefinition> columns);
// ALTER TABLE … ADD COLUMN when the column is missing; true when it was added.
bool addColumnIfMissing(SQLite::Database& db, std::string_view table, std::string_view column,
                        std::string_view declaration);

// SELECT * of the table, all rows or those whose `column` equals the value,
// collected before any is looked at.
std::vector<Row> select(SQLite::Database& db, std::string_view table);
std::vector<Row> select(SQLite::Database& db, std::string_view table, std::string_view column, const Value& value);
// SELECT * with a condition whose placeholders take the bindings.
std::vector<Row> selectWhere(SQLite::Database& db, std::string_view table, const std::string& condition,
                             std::span<const Value> bindings);
void insert(SQLite::Database& db, std::string_view table, std::span<const Assignment> assignments);
// The number of rows changed.
int update(SQLite::Database& db, std::string_view table, std::span<const Assignment> assignments,
           const Support::UUID& uuid);

bool exists(SQLite::Database& db, std::string_view table, const Support::UUID& uuid);
void deleteRow(SQLite::Database& db, std::string_view table, const Support::UUID& uuid);
// (name, uuid) pairs in row order; rows whose uuid is no uuid, or whose name is NULL, are left out.
std::vector<std::pair<std::string, Support::UUID>> namePairs(SQLite::Database& db, std::string_view table,
                                                             std::string_view nameColumn);
// The first uuid of each name.
std::map<std::string, Support::UUID> firstByName(const std::vector<std::pair<std::string, Support::UUID>>& pairs);

// The rows of a SELECT of single values, one column.
std::vector<Value> column(SQLite::Database& db, const std::string& sql, std::span<const Value> bindings);

// A table operation that means nothing for this table.
[[noreturn]] void unsupported(std::string_view table);

// The operations every table keyed by "uuid" offers, for a table type that
// provides `table`, `columns()`, `uuidOf(item)`, `assignments(item)` (every
// column but "uuid", in column order), `decode(row, db)` and, when it has
// one, `nameColumn`. A table whose rows own further rows hides `insert`,
// `updateRow` or the queries with its own.
template <typename Table, typename ItemType>
struct KeyedTable {
    using Item = ItemType;

    static void drop(SQLite::Database& db) { Support::ReferenceDatabaseSQL::dropTable(db, Table::table); }
    static void create(SQLite::Database& db) { createTable(db, Table::table, Table::columns()); }
    static bool tableExists(SQLite::Database& db) { return Support::ReferenceDatabaseSQL::tableExists(db, Table::table); }
    static bool columnExists(const std::string& column, SQLite::Database& db) {
        return Support::ReferenceDatabaseSQL::columnExists(db, Table::table, column);
    }
    static bool exists(const Support::UUID& uuid, SQLite::Database& db) { return TableRows::exists(db, Table::table, uuid); }
    static bool exists(const Item& item, SQLite::Database& db) { return Table::exists(Table::uuidOf(item), db); }
    static void insert(const Item& item, SQLite::Database& db) {
        auto assignments = Table::assignments(item);
        assignments.insert(assignments.begin(), Assignment{"uuid", value(Table::uuidOf(item))});
        TableRows::insert(db, Table::table, assignments);
    }
    static bool update(const Item& item, SQLite::Database& db) { return Table::update(item, Table::uuidOf(item), db); }
    static bool update(const Item& item, const Support::UUID& uuid, SQLite::Database& db) {
        return TableRows::update(db, Table::table, Table::assignments(item), uuid) == 1;
    }
    // Exists, then update or insert; the update's answer is not looked at.
    static void upsert(const Item& item, SQLite::Database& db) {
        if (Table::exists(Table::uuidOf(item), db))
            (void)Table::update(item, Table::uuidOf(item), db);
        else
            Table::insert(item, db);
    }
    static void deleteItem(const Item& item, SQLite::Database& db) { deleteItem(Table::uuidOf(item), db); }
    static void deleteItem(const Support::UUID& uuid, SQLite::Database& db) { deleteRow(db, Table::table, uuid); }
    static void deleteItems(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
        for (const auto& uuid : uuids) deleteItem(uuid, db);
    }
    static std::vector<Item> decodeAll(const std::vector<Row>& rows, SQLite::Database& db) {
        std::vector<Item> items;
        items.reserve(rows.size());
        for (const auto& row : rows) items.push_back(Table::decode(row, db));
        return items;
    }
    static std::vector<Item> queryAll(SQLite::Database& db) { return decodeAll(select(db, Table::table), db); }
    static std::optional<Item> query(const Support::UUID& uuid, SQLite::Database& db) {
        const auto rows = select(db, Table::table, "uuid", value(uuid));
        if (rows.empty()) return std::nullopt;
        return Table::decode(rows.front(), db);
    }
    static std::vector<Item> query(const std::vector<Support::UUID>& uuids, SQLite::Database& db) {
        std::vector<Item> items;
        for (const auto& uuid : uuids)
            if (auto item = Table::query(uuid, db)) items.push_back(std::move(*item));
        return items;
    }
    static std::vector<Item> query(const std::string& name, SQLite::Database& db) {
        if constexpr (requires { Table::nameColumn; })
            return decodeAll(select(db, Table::table, Table::nameColumn, value(name)), db);
        else
            unsupported(Table::typeName);
    }
    static std::vector<std::pair<std::string, Support::UUID>> nameList(SQLite::Database& db) {
        if constexpr (requires { Table::nameColumn; })
            return namePairs(db, Table::table, Table::nameColumn);
        else
            unsupported(Table::typeName);
    }
    static std::map<std::string, Support::UUID> getNameDictionary(SQLite::Database& db) {
        return firstByName(Table::nameList(db));
    }
};

} // namespace Instruments::TableRows
