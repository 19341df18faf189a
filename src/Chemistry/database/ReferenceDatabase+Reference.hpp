#pragma once
// The reference operations of a reference database: references looked up by
// id (one or a list), all of them, inserted, deleted, and saved (updated when
// stored; skipped, with a log line, when the compatibility table lists the
// id; inserted otherwise). Every failure is a ReferenceDatabaseError.

#include <string>
#include <vector>

#include "Chemistry/samples/Reference.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

bool referenceTableExists(const Support::ReferenceDatabase& database);
bool referenceColumnExists(const Support::ReferenceDatabase& database, const std::string& column);
bool referenceExists(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
void insert(const Support::ReferenceDatabase& database, const Reference& reference);
// The update's result for a stored reference, else true.
bool insertOrUpdate(const Support::ReferenceDatabase& database, const Reference& reference);
void deleteReference(const Support::ReferenceDatabase& database, const Reference& reference);
std::optional<Reference> reference(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
std::vector<Reference> references(const Support::ReferenceDatabase& database, const std::vector<Support::UUID>& uuids);
std::vector<Reference> allReferences(const Support::ReferenceDatabase& database);

} // namespace Chemistry
