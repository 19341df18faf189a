#pragma once
// Brings the default catalogs of a downloaded reference database into the
// user's one: every default line catalog with its line types, and every
// default cluster catalog with its cluster types and the line types these
// name. Items are verified before their catalog: a missing item is inserted,
// a different one updated, an equal one left; a catalog row is inserted when
// missing and replaced only by a higher revision. Nothing is ever deleted and
// non-default catalogs are ignored. The downloaded file is opened read-only
// and must exist. Every failure is a Support::ReferenceDatabaseError.

#include <optional>
#include <set>
#include <string>

#include <SQLiteCpp/Database.h>

#include "Support/core/values/UUID.hpp"

namespace Corvale::DefaultCatalogVerification {

void verifyDefaultLineCatalogs(SQLite::Database& user, const std::string& sourcePath);
void verifyDefaultClusterCatalogs(SQLite::Database& user, const std::string& sourcePath);
// Inserts or updates the downloaded line type of the identifier in the user's
// database, once per run (`handled`); nothing for none or one the download
// lacks (which is then not marked handled).
void ensureLineType(const std::optional<Support::UUID>& uuid, std::set<Support::UUID>& handled,
                    SQLite::Database& source, SQLite::Database& target);

} // namespace Corvale::DefaultCatalogVerification
