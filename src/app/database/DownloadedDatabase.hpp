#pragma once
// A connection to a reference database that came from outside (a download):
// opened for reading only, never created (a missing file is an error), with
// the schema untrusted and the connection defensive, so that the file's own
// schema cannot run functions or write through this connection.

#include <filesystem>
#include <memory>

#include <SQLiteCpp/Database.h>

namespace Corvale {

// Throws ReferenceDatabaseError when the file is missing or does not open.
std::shared_ptr<SQLite::Database> openDownloadedDatabase(const std::filesystem::path& path);

} // namespace Corvale
