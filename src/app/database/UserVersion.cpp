/*
 * Reads and writes SQLite's user_version, which is 0 in a new file.
 */
#include "app/database/UserVersion.hpp"

#include <string>

#include <SQLiteCpp/Statement.h>

#include "Support/storage/ReferenceDatabaseSQL.hpp"

namespace Corvale {

int32_t userVersion(SQLite::Database& db) {
    return Support::ReferenceDatabaseSQL::withStatement(db, "PRAGMA user_version", [](SQLite::Statement& s) {
        if (!s.executeStep()) throw Support::ReferenceDatabaseError::unknown("PRAGMA user_version gave no value");
        return static_cast<int32_t>(s.getColumn(0).getInt64());
    });
}

void setUserVersion(SQLite::Database& db, int32_t version) {
    (void)Support::ReferenceDatabaseSQL::executeSQL(db, "PRAGMA user_version = " + std::to_string(version));
}

} // namespace Corvale
