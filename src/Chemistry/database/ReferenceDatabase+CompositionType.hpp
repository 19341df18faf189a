#pragma once
// The composition-type operations of a reference database: composition types
// and their libraries looked up and saved, and the matching of an incoming
// composition type against the stored ones (by UUID, else by name, dbID and
// density, else added). A library is saved with its members in one savepoint.
// Every failure is a ReferenceDatabaseError. Messages go to the "Chemistry"
// logger at info level.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Chemistry/clusters/CompositionType.hpp"
#include "Chemistry/clusters/CompositionTypeLibrary.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

std::optional<CompositionType> compositionType(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
std::vector<CompositionType> compositionTypes(const Support::ReferenceDatabase& database, const std::string& name);
std::vector<CompositionType> compositionTypes(const Support::ReferenceDatabase& database,
                                              const std::vector<Support::UUID>& uuids);
std::vector<CompositionType> compositionTypes(const Support::ReferenceDatabase& database);
bool compositionTypeExists(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
// A plain insert (fails for a stored UUID).
void insert(const Support::ReferenceDatabase& database, const CompositionType& compositionType);
// Updates a stored type; writes nothing for a UUID listed as compatible; inserts otherwise.
bool save(const Support::ReferenceDatabase& database, const CompositionType& compositionType);
void deleteCompositionType(const Support::ReferenceDatabase& database, const CompositionType& compositionType);
bool compositionTypeTableExists(const Support::ReferenceDatabase& database);
bool compositionTypeColumnExists(const Support::ReferenceDatabase& database, const std::string& column);
// The stored type that stands for this one: itself when its UUID is stored,
// else the first stored one of the same name, dbID and density, else it is added.
CompositionType matchOrInsert(const Support::ReferenceDatabase& database, const CompositionType& compositionType);

std::shared_ptr<CompositionTypeLibrary> compositionTypeLibrary(const Support::ReferenceDatabase& database,
                                                               const Support::UUID& uuid);
std::shared_ptr<CompositionTypeLibrary> compositionTypeLibraryWithIdentifier(const Support::ReferenceDatabase& database,
                                                                             const std::string& identifier);
// The first library of that name, or of that IDL name, with its members.
std::shared_ptr<CompositionTypeLibrary> compositionTypeLibraryNamed(const Support::ReferenceDatabase& database,
                                                                    const std::string& name);
std::shared_ptr<CompositionTypeLibrary> compositionTypeLibraryWithIDLName(const Support::ReferenceDatabase& database,
                                                                          const std::string& nameIDL);
// (name, uuid) sorted by name ignoring case; (identifier, uuid) in stored order.
std::vector<std::pair<std::string, Support::UUID>>
compositionTypeLibraryNames(const Support::ReferenceDatabase& database);
std::vector<std::pair<std::string, Support::UUID>>
compositionTypeLibraryIdentifiers(const Support::ReferenceDatabase& database);
// Name to uuid; of equal names the first in name order.
std::map<std::string, Support::UUID> compositionTypeLibraryNameDictionary(const Support::ReferenceDatabase& database);
bool exists(const Support::ReferenceDatabase& database, const CompositionTypeLibrary& library);
bool compositionTypeLibraryExists(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
// True when exactly one library has the identifier.
bool compositionTypeLibraryExists(const Support::ReferenceDatabase& database, const std::string& identifier);
// The library's row; its member types stay.
void deleteCompositionTypeLibrary(const Support::ReferenceDatabase& database, const CompositionTypeLibrary& library);
bool compositionTypeLibraryTableExists(const Support::ReferenceDatabase& database);
bool compositionTypeLibraryColumnExists(const Support::ReferenceDatabase& database, const std::string& column);
void save(const Support::ReferenceDatabase& database, const CompositionTypeLibrary& library);
void createCompositionTypeTables(const Support::ReferenceDatabase& database);
void dropCompositionTypeTables(const Support::ReferenceDatabase& database);

} // namespace Chemistry
