#pragma once
// The contamination operations of a reference database: existence tests,
// look-ups, the insert, the insert-or-update that keeps one row per
// contamination uuid, and the deletion. Every failure is a
// ReferenceDatabaseError (no connection: noDataBaseConnection). The
// insert-or-update logs " inserted new contamination <formula>" or
// " updated contamination <formula>" at info level.

#include <optional>
#include <string>
#include <vector>

#include "Chemistry/samples/Contamination.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

bool contaminationTableExists(const Support::ReferenceDatabase& database);
bool contaminationColumnExists(const Support::ReferenceDatabase& database, const std::string& column);
bool contaminationExists(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
std::optional<Contamination> contamination(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
// None (not an empty list) when the table holds no row.
std::optional<std::vector<Contamination>> allContaminations(const Support::ReferenceDatabase& database);
// A plain insert (fails for a stored uuid).
void insertContamination(const Support::ReferenceDatabase& database, const Contamination& contamination);
void upsertContamination(const Support::ReferenceDatabase& database, const Contamination& contamination);
void deleteContamination(const Support::ReferenceDatabase& database, const Support::UUID& uuid);

// The first element equal in content (the uuid is not compared).
std::optional<Contamination> firstContamination(const Contamination& equalTo, const std::vector<Contamination>& list);

} // namespace Chemistry
