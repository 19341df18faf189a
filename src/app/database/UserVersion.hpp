#pragma once
// The schema version of a reference database, kept in SQLite's
// `PRAGMA user_version`. Both directions throw ReferenceDatabaseError.

#include <cstdint>

#include <SQLiteCpp/Database.h>

namespace Corvale {

int32_t userVersion(SQLite::Database& db);
void setUserVersion(SQLite::Database& db, int32_t version);

} // namespace Corvale
