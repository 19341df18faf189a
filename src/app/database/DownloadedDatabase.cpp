/*
 * Opens a downloaded SQLite file for reading, restricts the connection before any statement runs
 * on it, and turns each failure into a ReferenceDatabaseError.
 */
#include "app/database/DownloadedDatabase.hpp"

#include <sqlite3.h>

#include "Support/storage/ReferenceDatabaseError.hpp"

namespace Corvale {

std::shared_ptr<SQLite::Database> openDownloadedDatabase(const std::filesystem::path& path) {
    try {
        auto db = std::make_shared<SQLite::Database>(path.string(), SQLite::OPEN_READONLY);
        sqlite3* handle = db->getHandle();
        // Both switches have to be set before the first statement, since the query below already
        // works on the schema the file brings along.
        if (sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK ||
            sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK)
            throw Support::ReferenceDatabaseError::unknown("Cannot restrict the connection to " + path.string());
        // Reading the schema here makes a damaged file fail now, not mid-merge.
        db->exec("SELECT count(*) FROM sqlite_schema");
        return db;
    } catch (...) {
        throw Support::ReferenceDatabaseError::from(std::current_exception());
    }
}

} // namespace Corvale
