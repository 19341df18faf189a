#pragma once
// The line-type library operations of a reference database: the pair of
// line-type tables, the name and identifier lists of the stored libraries, and
// the replacement of line types by another one in every library and template
// type. Each operation takes the connection from the database; every failure
// is a ReferenceDatabaseError. The replacement runs in one savepoint, so a
// failure leaves every table as it was.
//
// Messages go to the "Chemistry" logger at debug level: " updated library …",
// " inserted new library …", " update library …" and " replace referenced line
// type in template type …".

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

bool lineTypeLibraryTableExists(const Support::ReferenceDatabase& database);
bool lineTypeLibraryColumnExists(const Support::ReferenceDatabase& database, const std::string& column);
// "LineType", then "LineTypeLibrary"; an existing table fails (and stops there).
void createLineTypeTables(const Support::ReferenceDatabase& database);
void dropLineTypeTables(const Support::ReferenceDatabase& database);
bool lineTypeLibraryExists(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
std::map<std::string, Support::UUID> lineTypeLibraryNameDictionary(const Support::ReferenceDatabase& database);
// (name, uuid) sorted by name ignoring case; (identifier, uuid) in stored order.
std::vector<std::pair<std::string, Support::UUID>> lineTypeLibraryNames(const Support::ReferenceDatabase& database);
std::vector<std::pair<std::string, Support::UUID>>
lineTypeLibraryIdentifiers(const Support::ReferenceDatabase& database);

// Stored libraries with their members (sorted by mass, except in the list of
// all); none when there is no such row (or no library at all).
std::shared_ptr<LineTypeLibrary> lineTypeLibrary(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
std::shared_ptr<LineTypeLibrary> lineTypeLibraryNamed(const Support::ReferenceDatabase& database,
                                                      const std::optional<std::string>& name);
std::shared_ptr<LineTypeLibrary> lineTypeLibraryWithIdentifier(const Support::ReferenceDatabase& database,
                                                               const std::string& identifier);
std::shared_ptr<LineTypeLibrary> lineTypeLibraryWithIDLName(const Support::ReferenceDatabase& database,
                                                            const std::string& nameIDL);
std::optional<std::vector<std::shared_ptr<LineTypeLibrary>>>
allLineTypeLibraries(const Support::ReferenceDatabase& database);
// Updates the stored library, or inserts it, with its members.
void insertOrUpdate(const Support::ReferenceDatabase& database, const LineTypeLibrary& library);
// The library's row; its line types stay.
void deleteLineTypeLibrary(const Support::ReferenceDatabase& database, const LineTypeLibrary& library);

// Every library that lists any of the line types lists the replacement
// instead (once, at the end); the replaced rows are deleted; every template
// type that expects a replaced line type expects the replacement.
void replace(const Support::ReferenceDatabase& database, const std::vector<LineType>& lineTypes,
             const Support::UUID& replacement);

} // namespace Chemistry
