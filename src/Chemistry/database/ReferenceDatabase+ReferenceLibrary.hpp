#pragma once
// The reference-library operations of a reference database: libraries looked
// up by id, name, identifier or IDL name (each with its references), their
// names and identifiers listed, a library saved with its references (updated
// when stored, else inserted; logged after the write) or deleted, and the
// "Reference" and "ReferenceLibraryTable" tables created or dropped as a pair
// (in one savepoint). Every failure is a ReferenceDatabaseError.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Chemistry/samples/ReferenceLibrary.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

bool referenceLibraryTableExists(const Support::ReferenceDatabase& database);
bool referenceLibraryColumnExists(const Support::ReferenceDatabase& database, const std::string& column);
void createReferenceTables(const Support::ReferenceDatabase& database);
void dropReferenceTables(const Support::ReferenceDatabase& database);
bool referenceLibraryExists(const Support::ReferenceDatabase& database, const ReferenceLibrary& library);
bool referenceLibraryExists(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
bool referenceLibraryExists(const Support::ReferenceDatabase& database, const std::string& identifier);
std::shared_ptr<ReferenceLibrary> referenceLibrary(const Support::ReferenceDatabase& database,
                                                   const Support::UUID& uuid);
std::shared_ptr<ReferenceLibrary> referenceLibraryNamed(const Support::ReferenceDatabase& database,
                                                        const std::string& name);
std::shared_ptr<ReferenceLibrary> referenceLibraryWithIDLName(const Support::ReferenceDatabase& database,
                                                              const std::string& nameIDL);
std::shared_ptr<ReferenceLibrary> referenceLibraryWithIdentifier(const Support::ReferenceDatabase& database,
                                                                 const std::string& identifier);
std::map<std::string, Support::UUID> referenceLibraryNames(const Support::ReferenceDatabase& database);
std::vector<std::pair<std::string, Support::UUID>> referenceLibraryNameList(const Support::ReferenceDatabase& database);
std::vector<std::pair<std::string, Support::UUID>>
referenceLibraryIdentifierList(const Support::ReferenceDatabase& database);
void insertOrUpdate(const Support::ReferenceDatabase& database, const ReferenceLibrary& library);
void deleteReferenceLibrary(const Support::ReferenceDatabase& database, const ReferenceLibrary& library);

} // namespace Chemistry
