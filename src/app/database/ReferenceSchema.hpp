#pragma once
// The tables of a reference database at the current schema version: every
// chemistry and instrument table in its latest layout, and the user version
// set to AppDatabase::currentVersion. For a new, empty file (the shipped
// database, tests); in one savepoint.

#include "Support/storage/ReferenceDatabase.hpp"

namespace Corvale {

void createReferenceSchema(const Support::ReferenceDatabase& database);

} // namespace Corvale
