/*
 * Runs the small SQL statements the tables share and brackets groups of writes in savepoints. Each
 * statement goes through withStatement(), directly or by way of executeSQL(), which supplies the
 * lease and the error conversion. A Savepoint opens in its constructor and ends either in
 * release() or, failing that, in the destructor's rollback.
 */
#include "Support/storage/ReferenceDatabaseSQL.hpp"

#include "Support/core/errors/Logging.hpp"

namespace Support::ReferenceDatabaseSQL {

// The name a"b becomes "a""b", so a quote inside the name cannot end the identifier early.
std::string quoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

int executeSQL(SQLite::Database& db, const std::string& sql) {
    return withStatement(db, sql, [](SQLite::Statement& statement) { return statement.exec(); });
}

bool tableExists(SQLite::Database& db, std::string_view table) {
    return withStatement(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?",
                         [&](SQLite::Statement& statement) {
                             statement.bind(1, std::string(table));
                             // count(*) yields one row even when nothing matches, so the column
                             // can be read without checking the step's result.
                             statement.executeStep();
                             return statement.getColumn(0).getInt64() == 1;
                         });
}

bool columnExists(SQLite::Database& db, std::string_view table, std::string_view column) {
    return withStatement(db, "SELECT count(*) FROM pragma_table_info(?) WHERE name = ?",
                         [&](SQLite::Statement& statement) {
                             statement.bind(1, std::string(table));
                             statement.bind(2, std::string(column));
                             statement.executeStep();
                             return statement.getColumn(0).getInt64() == 1;
                         });
}

void dropTable(SQLite::Database& db, std::string_view table) {
    executeSQL(db, "DROP TABLE IF EXISTS " + quoteIdentifier(table));
}

int64_t countRows(SQLite::Database& db, std::string_view table, std::string_view column,
                  const std::string& value) {
    return withStatement(db,
                         "SELECT count(*) FROM " + quoteIdentifier(table) + " WHERE " +
                             quoteIdentifier(column) + " = ?",
                         [&](SQLite::Statement& statement) {
                             statement.bind(1, value);
                             statement.executeStep();
                             return statement.getColumn(0).getInt64();
                         });
}

int deleteRows(SQLite::Database& db, std::string_view table, std::string_view column,
               const std::string& value) {
    return withStatement(db,
                         "DELETE FROM " + quoteIdentifier(table) + " WHERE " +
                             quoteIdentifier(column) + " = ?",
                         [&](SQLite::Statement& statement) {
                             statement.bind(1, value);
                             return statement.exec();
                         });
}

// If SAVEPOINT fails here, the destructor does not run, so nothing is rolled back; the already
// built lease_ member is still destroyed.
Savepoint::Savepoint(SQLite::Database& db, std::string name) : lease_(db), db_(db), name_(std::move(name)) {
    executeSQL(db_, "SAVEPOINT " + quoteIdentifier(name_));
}

Savepoint::~Savepoint() {
    if (!open_) return;
    try {
        // ROLLBACK TO undoes the writes but leaves the savepoint on SQLite's stack, so RELEASE has
        // to follow to remove it.
        executeSQL(db_, "ROLLBACK TO " + quoteIdentifier(name_));
        executeSQL(db_, "RELEASE " + quoteIdentifier(name_));
    } catch (const std::exception& error) {
        // An exception must not leave a destructor, so a failed rollback is only logged.
        logger("Support")->error("Rolling back savepoint {} failed: {}", name_, error.what());
    }
}

void Savepoint::release() {
    executeSQL(db_, "RELEASE " + quoteIdentifier(name_));
    // Cleared only after RELEASE has succeeded; if it throws, the destructor still rolls back.
    open_ = false;
}

} // namespace Support::ReferenceDatabaseSQL
