/*
 * Turns SQLite rows into checked, typed values and builds the SQL that creates, reads and changes
 * tables. Reads run through `rows`, which binds the parameters, steps the statement and copies
 * each result into a Row sharing one list of column names; the typed getters then look a value up
 * by name and throw an error naming table, row and column when it does not fit. Writes take column
 * and value pairs, quote the names and bind the values in the same order. Conditions, column
 * declarations and the statements given to `column` enter the SQL as they are, so callers must
 * build them correctly.
 */
#include "Instruments/tables/TableRows.hpp"

#include <chrono>

#include <SQLiteCpp/Statement.h>

namespace Instruments::TableRows {

namespace SQL = Support::ReferenceDatabaseSQL;

// ---- dates ----

std::optional<Support::Date> date(std::string_view text) {
    using namespace std::chrono;
    // The fixed form YYYY-MM-DDTHH:MM:SS.mmm has 23 characters; checking the length first keeps
    // every fixed index below inside the text.
    if (text.size() != 23) return std::nullopt;
    // Accepts digits only, so a sign or a space inside a field makes the whole date fail. At most
    // four digits are read, which cannot overflow an int.
    const auto number = [&](size_t from, size_t count) -> std::optional<int> {
        int n = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            n = n * 10 + (text[i] - '0');
        }
        return n;
    };
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' || text[19] != '.')
        return std::nullopt;
    const auto y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2), mi = number(14, 2),
               s = number(17, 2), ms = number(20, 3);
    // Hour, minute and second are limited here because the duration sum below would silently carry
    // them over: 25 hours would become one o'clock on the next day. A leap second written as 60 is
    // refused.
    if (!y || !mo || !d || !h || !mi || !s || !ms || *h > 23 || *mi > 59 || *s > 59) return std::nullopt;
    const year_month_day ymd{year(*y), month(unsigned(*mo)), day(unsigned(*d))};
    // Rejects month 0 or 13 and days the month lacks, such as 30 February.
    if (!ymd.ok()) return std::nullopt;
    // The text carries no zone and is taken as UTC. The sum has millisecond resolution, so its
    // count is divided by 1000: one minute, 30 seconds and 500 ms add 90500, which is 90.5
    // seconds.
    const auto time = sys_days(ymd) + hours(*h) + minutes(*mi) + seconds(*s) + milliseconds(*ms);
    return Support::Date::fromTimeIntervalSince1970(double(time.time_since_epoch().count()) / 1000.0);
}

// ---- rows ----

Row::Row(std::string_view table, std::shared_ptr<const std::vector<std::string>> names, std::vector<Value> values)
    : table_(table), names_(std::move(names)), values_(std::move(values)) {}

// Null means the row has no such column, while a stored NULL gives a pointer to a monostate; the
// getters depend on this difference. Names must match exactly, including case, and the pointer
// refers into this row's own values.
const Value* Row::find(std::string_view column) const {
    for (size_t i = 0; i < names_->size(); ++i)
        if ((*names_)[i] == column) return &values_[i];
    return nullptr;
}

// Always throws, which is why the getters end with it instead of a return. The uuid is looked up
// with `find` and not `text`, since `text` would come back here for a bad uuid and recurse without
// end; such a row is shown as "?".
void Row::unreadable(std::string_view column, std::string_view what) const {
    std::string uuidText = "?";
    if (const auto* v = find("uuid"); v && std::holds_alternative<std::string>(*v)) uuidText = std::get<std::string>(*v);
    throw Support::ReferenceDatabaseError::unknown("Table \"" + std::string(table_) + "\", row " + uuidText +
                                                   ": column \"" + std::string(column) + "\" " + std::string(what));
}

const Value& Row::required(std::string_view column) const {
    const auto* v = find(column);
    if (!v) unreadable(column, "is missing");
    if (std::holds_alternative<std::monostate>(*v)) unreadable(column, "is NULL");
    return *v;
}

bool Row::has(std::string_view column) const { return find(column) != nullptr; }

// True for a missing column as well as for NULL, so a caller that must tell them apart has to ask
// `has` first.
bool Row::isNull(std::string_view column) const {
    const auto* v = find(column);
    return !v || std::holds_alternative<std::monostate>(*v);
}

std::string Row::text(std::string_view column) const {
    const auto& v = required(column);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    unreadable(column, "holds no text");
}

int64_t Row::integer(std::string_view column) const {
    const auto& v = required(column);
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    unreadable(column, "holds no integer");
}

// Integers are accepted too, because SQLite can hand back a whole number as an integer, depending
// on the column's affinity. `integer` makes no such allowance and throws on a real.
double Row::real(std::string_view column) const {
    const auto& v = required(column);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<int64_t>(&v)) return double(*i);
    unreadable(column, "holds no number");
}

// The `has` check must come first: `isNull` is also true for a missing column, which would then
// pass as an empty optional instead of an error. The other optional getters keep the same order.
std::optional<std::string> Row::optionalText(std::string_view column) const {
    if (!has(column)) unreadable(column, "is missing");
    if (isNull(column)) return std::nullopt;
    return text(column);
}

std::optional<int64_t> Row::optionalInteger(std::string_view column) const {
    if (!has(column)) unreadable(column, "is missing");
    if (isNull(column)) return std::nullopt;
    return integer(column);
}

std::optional<double> Row::optionalReal(std::string_view column) const {
    if (!has(column)) unreadable(column, "is missing");
    if (isNull(column)) return std::nullopt;
    return real(column);
}

std::optional<Blob> Row::optionalBlob(std::string_view column) const {
    if (!has(column)) unreadable(column, "is missing");
    if (isNull(column)) return std::nullopt;
    const auto& v = required(column);
    if (const auto* b = std::get_if<Blob>(&v)) return *b;
    unreadable(column, "holds no blob");
}

// A missing, NULL or non-text uuid throws, but text that does not parse gives a
// default-constructed UUID.
Support::UUID Row::uuid() const {
    return Support::UUID::parse(text("uuid")).value_or(Support::UUID());
}

Support::Date Row::dateValue(std::string_view column) const {
    if (auto parsed = date(text(column))) return *parsed;
    unreadable(column, "holds no date");
}

// None stands for NULL and for a blob that does not decode. A missing column or a value of another
// type still throws, because `optionalBlob` is called outside the try.
std::optional<Support::UUIDArray> Row::uuidList(std::string_view column) const {
    const auto blob = optionalBlob(column);
    if (!blob) return std::nullopt;
    try {
        return Support::UUIDArray::fromBlob(*blob);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---- statements ----

std::string q(std::string_view identifier) { return SQL::quoteIdentifier(identifier); }

namespace {

// Parameter indexes start at 1. Binding an index without a value stores NULL.
void bind(SQLite::Statement& statement, int index, const Value& v) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                statement.bind(index);
            else if constexpr (std::is_same_v<T, Blob>)
                statement.bind(index, x.data(), int(x.size()));
            else
                statement.bind(index, x);
        },
        v);
}

// Goes by the type of the stored value, not the column's declared type, so one column can yield
// different alternatives from row to row.
Value columnValue(const SQLite::Column& c) {
    if (c.isInteger()) return c.getInt64();
    if (c.isFloat()) return c.getDouble();
    if (c.isText()) return c.getString();
    if (c.isBlob()) {
        const auto* bytes = static_cast<const uint8_t*>(c.getBlob());
        return Blob(bytes, bytes + c.getBytes());
    }
    return std::monostate{};
}

std::vector<Row> rows(SQLite::Database& db, std::string_view table, const std::string& sql,
                      std::span<const Value> bindings) {
    // Every value is copied out before the next step, because SQLite's column memory does not
    // outlive it. Names and values both follow the statement's column count, which keeps them at
    // equal length as `Row::find` requires.
    return SQL::withStatement(db, sql, [&](SQLite::Statement& statement) {
        for (size_t i = 0; i < bindings.size(); ++i) bind(statement, int(i) + 1, bindings[i]);
        auto names = std::make_shared<std::vector<std::string>>();
        for (int i = 0; i < statement.getColumnCount(); ++i) names->emplace_back(statement.getColumnName(i));
        std::vector<Row> result;
        while (statement.executeStep()) {
            std::vector<Value> values;
            values.reserve(names->size());
            for (int i = 0; i < statement.getColumnCount(); ++i) values.push_back(columnValue(statement.getColumn(i)));
            result.emplace_back(table, names, std::move(values));
        }
        return result;
    });
}

} // namespace

// There is no IF NOT EXISTS, so creating a table that is already there fails.
void createTable(SQLite::Database& db, std::string_view table, std::span<const ColumnDefinition> columns) {
    std::string sql = "CREATE TABLE " + q(table) + " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i) sql += ", ";
        sql += q(columns[i].name) + " " + std::string(columns[i].declaration);
    }
    SQL::executeSQL(db, sql + ")");
}

// True only when the column was added now, so a caller can tell whether existing rows still need
// filling. SQLite refuses to add a PRIMARY KEY or UNIQUE column this way.
bool addColumnIfMissing(SQLite::Database& db, std::string_view table, std::string_view column,
                        std::string_view declaration) {
    if (SQL::columnExists(db, table, column)) return false;
    SQL::executeSQL(db, "ALTER TABLE " + q(table) + " ADD COLUMN " + q(column) + " " + std::string(declaration));
    return true;
}

std::vector<Row> select(SQLite::Database& db, std::string_view table) {
    return rows(db, table, "SELECT * FROM " + q(table), {});
}

// A NULL value finds nothing, since `= NULL` is never true in SQL.
std::vector<Row> select(SQLite::Database& db, std::string_view table, std::string_view column, const Value& value) {
    return rows(db, table, "SELECT * FROM " + q(table) + " WHERE (" + q(column) + " = ?)", std::span(&value, 1));
}

std::vector<Row> selectWhere(SQLite::Database& db, std::string_view table, const std::string& condition,
                             std::span<const Value> bindings) {
    return rows(db, table, "SELECT * FROM " + q(table) + " WHERE (" + condition + ")", bindings);
}

// For columns a and b the statement ends in (a, b) VALUES (?, ?), and parameters 1 and 2 take
// their values. Columns left out get their default.
void insert(SQLite::Database& db, std::string_view table, std::span<const Assignment> assignments) {
    std::string names, marks;
    for (size_t i = 0; i < assignments.size(); ++i) {
        names += (i ? ", " : "") + q(assignments[i].column);
        marks += i ? ", ?" : "?";
    }
    SQL::withStatement(db, "INSERT INTO " + q(table) + " (" + names + ") VALUES (" + marks + ")",
                       [&](SQLite::Statement& statement) {
                           for (size_t i = 0; i < assignments.size(); ++i)
                               bind(statement, int(i) + 1, assignments[i].value);
                           return statement.exec();
                       });
}

// Returns the number of rows matched, 0 when none has the uuid. The condition sees the row as it
// was before the change, so the assignments may themselves replace the uuid.
int update(SQLite::Database& db, std::string_view table, std::span<const Assignment> assignments,
           const Support::UUID& uuid) {
    std::string sets;
    for (size_t i = 0; i < assignments.size(); ++i) sets += (i ? ", " : "") + q(assignments[i].column) + " = ?";
    return SQL::withStatement(db, "UPDATE " + q(table) + " SET " + sets + " WHERE (" + q("uuid") + " = ?)",
                              [&](SQLite::Statement& statement) {
                                  for (size_t i = 0; i < assignments.size(); ++i)
                                      bind(statement, int(i) + 1, assignments[i].value);
                                  // The uuid's mark comes after those of the assignments: with
                                  // three assignments it is parameter 4.
                                  statement.bind(int(assignments.size()) + 1, uuid.uuidString());
                                  return statement.exec();
                              });
}

// True for exactly one matching row; none and several both give false.
bool exists(SQLite::Database& db, std::string_view table, const Support::UUID& uuid) {
    return SQL::countRows(db, table, "uuid", uuid.uuidString()) == 1;
}

void deleteRow(SQLite::Database& db, std::string_view table, const Support::UUID& uuid) {
    SQL::deleteRows(db, table, "uuid", uuid.uuidString());
}

// Only the first result column is read; NULLs stay in the list as monostate.
std::vector<Value> column(SQLite::Database& db, const std::string& sql, std::span<const Value> bindings) {
    return SQL::withStatement(db, sql, [&](SQLite::Statement& statement) {
        for (size_t i = 0; i < bindings.size(); ++i) bind(statement, int(i) + 1, bindings[i]);
        std::vector<Value> values;
        while (statement.executeStep()) values.push_back(columnValue(statement.getColumn(0)));
        return values;
    });
}

// Rows whose uuid or name is NULL, or whose uuid text does not parse, are left out; a value that
// is not text throws. No order is requested, so the pairs come as SQLite returns them.
std::vector<std::pair<std::string, Support::UUID>> namePairs(SQLite::Database& db, std::string_view table,
                                                             std::string_view nameColumn) {
    const auto selected = rows(db, table, "SELECT " + q("uuid") + ", " + q(nameColumn) + " FROM " + q(table), {});
    std::vector<std::pair<std::string, Support::UUID>> pairs;
    for (const auto& row : selected) {
        if (row.isNull("uuid") || row.isNull(nameColumn)) continue;
        if (auto uuid = Support::UUID::parse(row.text("uuid"))) pairs.emplace_back(row.text(nameColumn), *uuid);
    }
    return pairs;
}

// The pairs (A, 1), (B, 2), (A, 3) give A to 1 and B to 2. The result is sorted by name, so the
// row order is lost.
std::map<std::string, Support::UUID> firstByName(const std::vector<std::pair<std::string, Support::UUID>>& pairs) {
    std::map<std::string, Support::UUID> dictionary;
    for (const auto& [name, uuid] : pairs) dictionary.emplace(name, uuid); // the first one stays
    return dictionary;
}

void unsupported(std::string_view table) {
    throw Support::ReferenceDatabaseError::unknown("Method cannot be called on " + std::string(table));
}

} // namespace Instruments::TableRows
