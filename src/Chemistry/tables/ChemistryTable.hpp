#pragma once
// What every chemistry table of the reference database does the same way:
// column definitions and the statements built from them (CREATE TABLE with
// the columns in order, guarded ADD COLUMN with a default), the date text of
// the stored stamps, savepoints around writes that span several rows or
// tables, and the checked reading of result rows.
//
// A table type names its columns once (a static array of `Column`), builds its
// statements from them and reads its rows through a `RowLayout` resolved once
// per statement, so a row is read by position, not by name. A row that cannot
// be read (a missing column, NULL where none may be, a value of another
// storage class, a blob or date text that does not decode) fails the read with
// a ReferenceDatabaseError that names the table and the column:
//
//   SQL::withStatement(db, "SELECT * FROM " + q(table), [&](SQLite::Statement& s) {
//       const RowLayout layout(s, table, columnNames);
//       while (s.executeStep()) items.push_back(itemFrom(RowReader(s, layout)));
//   });

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "Support/storage/ReferenceDatabaseError.hpp"
#include "Support/storage/ReferenceDatabaseSQL.hpp"

namespace Chemistry::ChemistryTable {

// One column of a table: its stored name, declared type, whether it may hold
// NULL and whether it is the table's key.
struct Column {
    std::string_view name;
    std::string_view type; // "TEXT", "INTEGER", "REAL", "BLOB"
    bool nullable = false;
    bool primaryKey = false;
};

// The name in double quotes (Support::ReferenceDatabaseSQL::quoteIdentifier).
std::string q(std::string_view name);

// CREATE TABLE of the columns in order (no IF NOT EXISTS: an existing table fails).
void createTable(SQLite::Database& db, std::string_view table, std::span<const Column> columns);
// Adds the column unless the table has it already (probed by the bound column
// probe); `defaultLiteral` is the SQL literal of a NOT NULL column's default.
// True when the column was added.
bool addColumn(SQLite::Database& db, std::string_view table, const Column& column,
               std::optional<std::string_view> defaultLiteral = std::nullopt);

// The names of the columns, in order, for RowLayout and the statements.
template <size_t N>
constexpr std::array<std::string_view, N> columnNames(const std::array<Column, N>& columns) {
    std::array<std::string_view, N> names{};
    for (size_t i = 0; i < N; ++i) names[i] = columns[i].name;
    return names;
}

// INSERT INTO "table" ("a", "b", ...) VALUES (?, ?, ...)
std::string insertStatement(std::string_view table, std::span<const std::string_view> columns);
// UPDATE "table" SET "a" = ?, "b" = ? ... WHERE "key" = ? (the key bound last)
std::string updateStatement(std::string_view table, std::span<const std::string_view> columns,
                            std::string_view keyColumn);

// "yyyy-MM-dd'T'HH:mm:ss.SSS" in UTC, the stored form of the stamps.
std::string dateText(Support::Date date);
// The date of such a text; none for any other text.
std::optional<Support::Date> dateFromText(std::string_view text);

// The canonical (upper-case) text of a UUID; absent stays absent.
std::optional<std::string> uuidText(const std::optional<Support::UUID>& uuid);

// Runs the statement with the values bound in order (text, integer, real or
// NULL) and gives the number of changed rows.
struct Bound;
int execute(SQLite::Database& db, const std::string& sql, std::initializer_list<Bound> values);
struct Bound {
    enum class Kind { null, text, integer, real, blob } kind = Kind::null;
    std::string text;
    int64_t integer = 0;
    double real = 0;
    std::vector<uint8_t> blob;
    Bound() = default;
    Bound(std::nullopt_t) {}
    Bound(std::string value) : kind(Kind::text), text(std::move(value)) {}
    Bound(const char* value) : kind(Kind::text), text(value) {}
    Bound(std::string_view value) : kind(Kind::text), text(value) {}
    Bound(int64_t value) : kind(Kind::integer), integer(value) {}
    Bound(int value) : kind(Kind::integer), integer(value) {}
    Bound(bool value) : kind(Kind::integer), integer(value ? 1 : 0) {}
    Bound(double value) : kind(Kind::real), real(value) {}
    Bound(std::vector<uint8_t> value) : kind(Kind::blob), blob(std::move(value)) {}
    template <typename T>
    Bound(const std::optional<T>& value) {
        if (value) *this = Bound(*value);
    }
    void bind(SQLite::Statement& statement, int index) const;
};

int execute(SQLite::Database& db, const std::string& sql, const std::vector<Bound>& values);

// The count of rows whose column equals a text, and the savepoint around a
// block, as the reference-database layer gives them.
using Support::ReferenceDatabaseSQL::countRows;
using Support::ReferenceDatabaseSQL::inSavepoint;

// Where each wanted column is in a statement's result (-1 when it is not).
class RowLayout {
public:
    RowLayout(const SQLite::Statement& statement, std::string_view table, std::span<const std::string_view> columns);
    int position(size_t column) const { return positions_[column]; }
    std::string_view table() const { return table_; }
    std::string_view name(size_t column) const { return names_[column]; }

private:
    std::string_view table_;
    std::span<const std::string_view> names_;
    std::vector<int> positions_;
};

// Reads one result row by the columns of its layout; every failure names the
// table and the column.
class RowReader {
public:
    RowReader(SQLite::Statement& statement, const RowLayout& layout) : s_(statement), layout_(layout) {}

    bool isNull(size_t column) const;
    std::string text(size_t column) const;
    std::optional<std::string> optionalText(size_t column) const;
    int64_t integer(size_t column) const;
    std::optional<int64_t> optionalInteger(size_t column) const;
    bool boolean(size_t column) const { return integer(column) != 0; }
    std::optional<bool> optionalBoolean(size_t column) const;
    double real(size_t column) const;
    std::optional<double> optionalReal(size_t column) const;
    std::vector<uint8_t> blob(size_t column) const;
    std::optional<std::vector<uint8_t>> optionalBlob(size_t column) const;
    Support::Date date(size_t column) const;
    // A key text; one that does not parse gives a newly generated UUID.
    Support::UUID uuidOrFresh(size_t column) const;

    // Decodes a blob column with `decode` (which may throw anything); its
    // failure becomes the row error of this column.
    template <typename Decode>
    auto decoded(size_t column, Decode&& decode) const -> decltype(decode(std::vector<uint8_t>{})) {
        const auto bytes = blob(column);
        try {
            return decode(bytes);
        } catch (...) {
            fail(column, "the blob does not decode");
        }
    }

    [[noreturn]] void fail(size_t column, std::string_view reason) const;

private:
    int at(size_t column) const;
    int typeAt(size_t column) const;
    SQLite::Statement& s_;
    const RowLayout& layout_;
};

// Every row the statement selects (values bound in order), read by `read`
// from a RowReader over the table's `columns`.
template <typename Read>
auto selectRows(SQLite::Database& db, std::string_view table, std::span<const std::string_view> columns,
                const std::string& sql, std::initializer_list<Bound> values, Read&& read) {
    using Item = std::invoke_result_t<Read&, const RowReader&>;
    return Support::ReferenceDatabaseSQL::withStatement(db, sql, [&](SQLite::Statement& s) {
        int index = 1;
        for (const auto& value : values) value.bind(s, index++);
        const RowLayout layout(s, table, columns);
        std::vector<Item> items;
        while (s.executeStep()) items.push_back(read(RowReader(s, layout)));
        return items;
    });
}

// The stored revision after one more update (the largest value stays).
int64_t nextRevision(int64_t stored);

// The error of a row that cannot be read.
Support::ReferenceDatabaseError unreadable(std::string_view table, std::string_view column, std::string_view reason);

// A requirement the table does not support: a programming error.
[[noreturn]] void unsupported(const std::string& message);

} // namespace Chemistry::ChemistryTable
