/*
 * Builds the SQL of the chemistry tables, binds values to it and reads typed values back from
 * result rows. For writing, insertStatement and updateStatement give text with ? marks, which
 * execute fills from Bound values in the same order. For reading, a RowLayout first matches the
 * wanted columns to their positions in a statement; RowReader then reads by column index through
 * it, checks the stored type of the value and throws an error naming table and column when it does
 * not fit.
 */
#include "Chemistry/tables/ChemistryTable.hpp"

#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>
#include <sqlite3.h>

#include "Support/core/errors/Logging.hpp"

namespace Chemistry::ChemistryTable {

namespace SQL = Support::ReferenceDatabaseSQL;

std::string q(std::string_view name) { return SQL::quoteIdentifier(name); }

namespace {

std::string definition(const Column& column) {
    std::string text = q(column.name) + " " + std::string(column.type);
    if (column.primaryKey) text += " PRIMARY KEY";
    // Stated apart from the key because SQLite lets a primary key that is not an INTEGER one hold
    // NULL unless NOT NULL is given.
    if (!column.nullable) text += " NOT NULL";
    return text;
}

} // namespace

void createTable(SQLite::Database& db, std::string_view table, std::span<const Column> columns) {
    std::string sql = "CREATE TABLE " + q(table) + " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i) sql += ", ";
        sql += definition(columns[i]);
    }
    sql += ")";
    SQL::executeSQL(db, sql);
}

bool addColumn(SQLite::Database& db, std::string_view table, const Column& column,
               std::optional<std::string_view> defaultLiteral) {
    // An existing column gives false, so the call can be repeated. SQLite refuses to add a PRIMARY
    // KEY column this way, and a NOT NULL column needs a default literal when the table has rows.
    // The literal goes in as SQL text, so a text default must bring its own quotes.
    if (SQL::columnExists(db, table, column.name)) return false;
    std::string sql = "ALTER TABLE " + q(table) + " ADD COLUMN " + definition(column);
    if (defaultLiteral) sql += " DEFAULT " + std::string(*defaultLiteral);
    SQL::executeSQL(db, sql);
    return true;
}

std::string dateText(Support::Date date) { return SQL::dateText(date); }

std::optional<Support::Date> dateFromText(std::string_view text) {
    // Exactly yyyy-MM-ddTHH:mm:ss.SSS
    static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd.ddd";
    if (text.size() != shape.size()) return std::nullopt;
    for (size_t i = 0; i < shape.size(); ++i) {
        // A 'd' stands for one digit and other characters for themselves; number() relies on this
        // check when it subtracts '0'.
        if (shape[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != shape[i]) return std::nullopt;
    }
    auto number = [&](size_t at, size_t length) {
        int value = 0;
        for (size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    std::tm parts{};
    parts.tm_year = number(0, 4) - 1900;
    parts.tm_mon = number(5, 2) - 1;
    parts.tm_mday = number(8, 2);
    parts.tm_hour = number(11, 2);
    parts.tm_min = number(14, 2);
    parts.tm_sec = number(17, 2);
    if (parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 || parts.tm_min > 59 ||
        parts.tm_sec > 60)
        return std::nullopt;
    const std::tm asGiven = parts;
    const std::time_t seconds = timegm(&parts);
    // timegm reads the parts as UTC and rewrites those out of range, so 31 April comes back as 1
    // May and is refused. Month 00 passes the range test above as -1 and is refused here too,
    // since timegm turns it into December.
    if (parts.tm_mday != asGiven.tm_mday || parts.tm_mon != asGiven.tm_mon) return std::nullopt; // 31 February
    // The milliseconds are added after the whole seconds, before 1970 as well: -1 with ".250"
    // gives -0.75.
    return Support::Date::fromTimeIntervalSince1970(static_cast<double>(seconds) + number(20, 3) / 1000.0);
}

std::optional<std::string> uuidText(const std::optional<Support::UUID>& uuid) {
    if (!uuid) return std::nullopt;
    return uuid->uuidString();
}

void Bound::bind(SQLite::Statement& statement, int index) const {
    switch (kind) {
    case Kind::null: statement.bind(index); break;
    case Kind::text: statement.bind(index, text); break;
    case Kind::integer: statement.bind(index, integer); break;
    case Kind::real: statement.bind(index, real); break;
    case Kind::blob: statement.bind(index, blob.data(), static_cast<int>(blob.size())); break;
    }
}

int execute(SQLite::Database& db, const std::string& sql, std::initializer_list<Bound> values) {
    return SQL::withStatement(db, sql, [&](SQLite::Statement& statement) {
        // SQLite counts parameters from 1, so the values must come in the order of the ? marks.
        // The result is the number of rows changed: 0 when an UPDATE finds no row with its key.
        int index = 1;
        for (const auto& value : values) value.bind(statement, index++);
        return statement.exec();
    });
}

int execute(SQLite::Database& db, const std::string& sql, const std::vector<Bound>& values) {
    return SQL::withStatement(db, sql, [&](SQLite::Statement& statement) {
        int index = 1;
        for (const auto& value : values) value.bind(statement, index++);
        return statement.exec();
    });
}

std::string insertStatement(std::string_view table, std::span<const std::string_view> columns) {
    std::string list, marks;
    for (const auto& column : columns) {
        list += (list.empty() ? "" : ", ") + q(column);
        marks += marks.empty() ? "?" : ", ?";
    }
    return "INSERT INTO " + q(table) + " (" + list + ") VALUES (" + marks + ")";
}

std::string updateStatement(std::string_view table, std::span<const std::string_view> columns,
                            std::string_view keyColumn) {
    std::string assignments;
    for (const auto& column : columns) assignments += (assignments.empty() ? "" : ", ") + q(column) + " = ?";
    // The key's mark comes last: with two columns, their values bind to 1 and 2 and the key to 3.
    return "UPDATE " + q(table) + " SET " + assignments + " WHERE " + q(keyColumn) + " = ?";
}

// Stays at the largest value, since adding 1 there would overflow a signed integer, which is
// undefined.
int64_t nextRevision(int64_t stored) { return stored == std::numeric_limits<int64_t>::max() ? stored : stored + 1; }

// ---- rows ----

RowLayout::RowLayout(const SQLite::Statement& statement, std::string_view table,
                     std::span<const std::string_view> columns)
    : table_(table), names_(columns), positions_(columns.size(), -1) {
    const int count = statement.getColumnCount();
    for (int i = 0; i < count; ++i) {
        const std::string_view name = statement.getColumnName(i);
        for (size_t c = 0; c < columns.size(); ++c)
            if (positions_[c] < 0 && columns[c] == name) {
                // The first result column of a name wins and unwanted ones are skipped: for id and
                // name, a result of name, info, id gives positions 2 and 0. A wanted column that
                // is absent keeps -1, which becomes an error only when at() is asked for it.
                positions_[c] = i;
                break;
            }
    }
}

Support::ReferenceDatabaseError unreadable(std::string_view table, std::string_view column, std::string_view reason) {
    return Support::ReferenceDatabaseError::unknown("Cannot read column \"" + std::string(column) + "\" of table \"" +
                                                    std::string(table) + "\": " + std::string(reason));
}

void RowReader::fail(size_t column, std::string_view reason) const {
    // Leaves by throwing in every case; the readers below rely on that when they dereference a
    // value right after testing it.
    throw unreadable(layout_.table(), layout_.name(column), reason);
}

int RowReader::at(size_t column) const {
    const int position = layout_.position(column);
    if (position < 0) fail(column, "the table has no such column");
    return position;
}

int RowReader::typeAt(size_t column) const { return s_.getColumn(at(column)).getType(); }

bool RowReader::isNull(size_t column) const { return typeAt(column) == SQLITE_NULL; }

std::optional<std::string> RowReader::optionalText(size_t column) const {
    const int position = at(column);
    const auto value = s_.getColumn(position);
    switch (value.getType()) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_TEXT: return value.getString();
    // Numbers are refused here, although SQLite itself would convert them to text on request.
    default: fail(column, "the value is not text");
    }
}

std::string RowReader::text(size_t column) const {
    auto value = optionalText(column);
    if (!value) fail(column, "NULL where a text is required");
    return std::move(*value);
}

std::optional<int64_t> RowReader::optionalInteger(size_t column) const {
    const auto value = s_.getColumn(at(column));
    switch (value.getType()) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return value.getInt64();
    default: fail(column, "the value is not an integer");
    }
}

int64_t RowReader::integer(size_t column) const {
    const auto value = optionalInteger(column);
    if (!value) fail(column, "NULL where an integer is required");
    return *value;
}

std::optional<bool> RowReader::optionalBoolean(size_t column) const {
    const auto value = optionalInteger(column);
    if (!value) return std::nullopt;
    return *value != 0;
}

std::optional<double> RowReader::optionalReal(size_t column) const {
    const auto value = s_.getColumn(at(column));
    switch (value.getType()) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_FLOAT:
    // A stored integer is accepted as well, so 2 reads as 2.0.
    case SQLITE_INTEGER: return value.getDouble();
    default: fail(column, "the value is not a number");
    }
}

double RowReader::real(size_t column) const {
    const auto value = optionalReal(column);
    if (!value) fail(column, "NULL where a number is required");
    return *value;
}

std::optional<std::vector<uint8_t>> RowReader::optionalBlob(size_t column) const {
    const auto value = s_.getColumn(at(column));
    switch (value.getType()) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const uint8_t*>(value.getBlob());
        // The bytes are copied because SQLite owns the buffer and may release it at the next step
        // or reset. An empty blob gives an empty vector, distinct from NULL.
        return std::vector<uint8_t>(bytes, bytes + value.getBytes());
    }
    default: fail(column, "the value is not a blob");
    }
}

std::vector<uint8_t> RowReader::blob(size_t column) const {
    auto value = optionalBlob(column);
    if (!value) fail(column, "NULL where a blob is required");
    return std::move(*value);
}

Support::Date RowReader::date(size_t column) const {
    const auto value = dateFromText(text(column));
    if (!value) fail(column, "the text is not a date");
    return *value;
}

Support::UUID RowReader::uuidOrFresh(size_t column) const {
    // Only text that does not parse is replaced; NULL or another type still throws in text(). The
    // replacement is not written back, so reading such a row twice gives two different
    // identifiers.
    return Support::UUID::parse(text(column)).value_or(Support::UUID());
}

// Throws the standard type for a mistake in the program, where unreadable data gives a
// ReferenceDatabaseError.
void unsupported(const std::string& message) { throw std::logic_error(message); }

} // namespace Chemistry::ChemistryTable
