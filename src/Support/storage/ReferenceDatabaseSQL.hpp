#pragma once
// SQL building blocks shared by the reference-database tables. Values always go
// into SQL as bound parameters; a table or column name that has to be part of
// the SQL text goes through quoteIdentifier(). Every failure leaves these
// functions as a ReferenceDatabaseError; an SQLite failure carries the SQL
// text of the statement it happened in. Each statement and each savepoint's
// whole scope hold the connection for their thread (ConnectionLease), so
// threads sharing the connection never run inside one another's savepoints.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "Support/core/values/Date.hpp"
#include "Support/storage/ConnectionLease.hpp"
#include "Support/storage/ReferenceDatabaseError.hpp"

namespace Support::ReferenceDatabaseSQL {

// The name as an SQL identifier: in double quotes, inner double quotes doubled.
std::string quoteIdentifier(std::string_view name);

// Prepares `sql` on the connection and runs `body` with the statement, the
// connection leased to this thread from preparing to finalising; what body
// returns is returned. Any failure is turned into a ReferenceDatabaseError (a
// failure while preparing carries no statement).
template <typename Body>
decltype(auto) withStatement(SQLite::Database& db, const std::string& sql, Body&& body) {
    std::optional<std::string> text;
    try {
        const ConnectionLease lease(db);
        SQLite::Statement statement(db, sql);
        text = statement.getQuery();
        return std::forward<Body>(body)(statement);
    } catch (...) {
        throw ReferenceDatabaseError::from(std::current_exception(), std::move(text));
    }
}

// A date as the reference database stores it: "yyyy-MM-dd'T'HH:mm:ss.SSS" in
// UTC, the milliseconds cut (not rounded) and the calendar the Gregorian one
// throughout, as in "2024-03-05T14:07:09.250". A date that has no such text
// (not a finite number, or before 0001-01-01 or after 9999-12-31T23:59:59.999)
// is refused with ReferenceDatabaseError `unknown`, so that the write it was
// meant for fails before it stores anything.
std::string dateText(Date date);

// Runs a statement that returns no rows and gives the number of changed rows.
int executeSQL(SQLite::Database& db, const std::string& sql);

// Whether a table of this name exists (one schema entry of type table).
bool tableExists(SQLite::Database& db, std::string_view table);
// Whether the table has a column of this name.
bool columnExists(SQLite::Database& db, std::string_view table, std::string_view column);
// DROP TABLE IF EXISTS for the table.
void dropTable(SQLite::Database& db, std::string_view table);
// The number of rows whose `column` equals the text value.
int64_t countRows(SQLite::Database& db, std::string_view table, std::string_view column,
                  const std::string& value);
// Deletes the rows whose `column` equals the text value; gives how many went.
int deleteRows(SQLite::Database& db, std::string_view table, std::string_view column,
               const std::string& value);

// A savepoint on the connection: what runs while it is open is kept by
// release() and undone when it ends without one (an error left the scope).
// Savepoints nest, so a write that opens one may run inside another's. The
// connection stays leased to the opening thread until the savepoint ends:
// statements of other threads wait, so no write of theirs is undone by this
// savepoint's rollback and no savepoint of theirs is nested inside it.
class Savepoint {
public:
    Savepoint(SQLite::Database& db, std::string name);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();

private:
    ConnectionLease lease_; // first in, last out: held from SAVEPOINT to RELEASE
    SQLite::Database& db_;
    std::string name_;
    bool open_ = true;
};

// Runs the block inside a savepoint and gives what it gives; an error rolls
// back everything the block wrote and is thrown on.
template <typename Block>
decltype(auto) inSavepoint(SQLite::Database& db, std::string name, Block&& block) {
    Savepoint savepoint(db, std::move(name));
    if constexpr (std::is_void_v<std::invoke_result_t<Block>>) {
        std::forward<Block>(block)();
        savepoint.release();
    } else {
        auto result = std::forward<Block>(block)();
        savepoint.release();
        return result;
    }
}

} // namespace Support::ReferenceDatabaseSQL
