#pragma once
// The target operations of a reference database: the tables of targets and
// contaminations created and dropped together, existence tests, look-ups by
// uuid, name and identifier, the name lists, the insert-or-update of a whole
// target (its row with its contaminations in one savepoint), its deletion
// (its contamination rows stay), and the storing of one contamination with
// its species matched to the database's own line types. Every failure is a
// ReferenceDatabaseError.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Chemistry/samples/Target.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

bool targetTableExists(const Support::ReferenceDatabase& database);
bool targetTableColumnExists(const Support::ReferenceDatabase& database, const std::string& column);
// "Contamination" first, then "TargetTable" with every column.
void createTargetTables(const Support::ReferenceDatabase& database);
void dropTargetTables(const Support::ReferenceDatabase& database);
bool targetExists(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
// True when exactly one row has the identifier.
bool targetExists(const Support::ReferenceDatabase& database, const std::string& identifier);
std::shared_ptr<Target> target(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
std::vector<std::shared_ptr<Target>> allTargets(const Support::ReferenceDatabase& database);
// None for no name, without touching the database; else the first of that name.
std::shared_ptr<Target> targetNamed(const Support::ReferenceDatabase& database, const std::optional<std::string>& name);
std::shared_ptr<Target> targetWithIdentifier(const Support::ReferenceDatabase& database,
                                             const std::string& identifier);
std::map<std::string, Support::UUID> targetNameDictionary(const Support::ReferenceDatabase& database);
std::vector<std::pair<std::string, Support::UUID>> targetNames(const Support::ReferenceDatabase& database);
// Logs " inserted new target <name>" or " updated target <name>".
void insertOrUpdate(const Support::ReferenceDatabase& database, const Target& target);
void deleteTarget(const Support::ReferenceDatabase& database, const Target& target);
// The stored contamination that stands for this one: itself when its uuid is
// stored; else, with its species replaced by the database's matching line
// types, the first stored one equal in content, or the copy inserted. None
// when a species has no matching line type (nothing is written then).
std::optional<Contamination> storeContamination(const Support::ReferenceDatabase& database,
                                                const Contamination& contamination, SQLite::Database& db);

} // namespace Chemistry
