#pragma once
// The cluster-type operations of a reference database: cluster types and
// their libraries looked up, saved and deleted. A cluster type is saved by
// updating its rows, or (unless its UUID is listed as compatible) inserted; a
// library is saved with its members; deleting cluster types takes them out of
// every library's member list first. Writes of several statements run in one
// savepoint. Every failure is a ReferenceDatabaseError. Messages go to the
// "Chemistry" logger at info level: "Compatible type exist for …",
// " update library …", " inserted new cluster type library …" and
// " updated cluster type library …".

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Chemistry/clusters/ClusterType.hpp"
#include "Chemistry/clusters/ClusterTypeLibrary.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

std::optional<ClusterType> clusterType(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
std::vector<ClusterType> clusterTypes(const Support::ReferenceDatabase& database, const Support::UUID& ion,
                                      const Support::UUID& cluster, const std::optional<Support::UUID>& molecule);
// Updates a stored type; writes nothing for a UUID listed as compatible; inserts otherwise.
bool save(const Support::ReferenceDatabase& database, const ClusterType& clusterType);
// A plain insert (a stored type gets a second row).
void insert(const Support::ReferenceDatabase& database, const ClusterType& clusterType);
bool clusterTypeExists(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
// None instead of an empty list.
std::optional<std::vector<ClusterType>> clusterTypes(const Support::ReferenceDatabase& database);
std::optional<std::vector<ClusterType>> clusterTypes(const Support::ReferenceDatabase& database,
                                                     const std::vector<Support::UUID>& uuids);
std::vector<ClusterType> clusterTypes(const Support::ReferenceDatabase& database, const std::string& name);
// Removes the types from every library's member list, then deletes their rows.
void deleteClusterTypes(const Support::ReferenceDatabase& database, const std::vector<Support::UUID>& uuids);
void deleteClusterTypes(const Support::ReferenceDatabase& database, const std::vector<ClusterType>& clusterTypes);
void deleteClusterType(const Support::ReferenceDatabase& database, const ClusterType& clusterType);
bool clusterTypeTableExists(const Support::ReferenceDatabase& database);
bool clusterTypeColumnExists(const Support::ReferenceDatabase& database, const std::string& column);

std::shared_ptr<ClusterTypeLibrary> clusterTypeLibrary(const Support::ReferenceDatabase& database,
                                                       const Support::UUID& uuid);
// The first library of that name, without its member types.
std::shared_ptr<ClusterTypeLibrary> clusterTypeLibraryNamed(const Support::ReferenceDatabase& database,
                                                            const std::string& name);
std::shared_ptr<ClusterTypeLibrary> clusterTypeLibraryWithIdentifier(const Support::ReferenceDatabase& database,
                                                                     const std::string& identifier);
std::shared_ptr<ClusterTypeLibrary> clusterTypeLibraryWithIDLName(const Support::ReferenceDatabase& database,
                                                                  const std::string& nameIDL);
// None instead of an empty list.
std::optional<std::vector<std::shared_ptr<ClusterTypeLibrary>>>
clusterTypeLibraries(const Support::ReferenceDatabase& database);
std::vector<std::pair<std::string, Support::UUID>> clusterTypeLibraryNames(const Support::ReferenceDatabase& database);
std::map<std::string, Support::UUID> clusterTypeLibraryNameDictionary(const Support::ReferenceDatabase& database);
bool clusterTypeLibraryExists(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
bool exists(const Support::ReferenceDatabase& database, const ClusterTypeLibrary& library);
bool clusterTypeLibraryExists(const Support::ReferenceDatabase& database, const std::string& identifier);
void save(const Support::ReferenceDatabase& database, const ClusterTypeLibrary& library);
// The library's row; its member types stay.
void deleteClusterTypeLibrary(const Support::ReferenceDatabase& database, const ClusterTypeLibrary& library);
bool clusterTypeLibraryTableExists(const Support::ReferenceDatabase& database);
bool clusterTypeLibraryColumnExists(const Support::ReferenceDatabase& database, const std::string& column);
void createClusterTypeTables(const Support::ReferenceDatabase& database);
void dropClusterTypeTables(const Support::ReferenceDatabase& database);

} // namespace Chemistry
