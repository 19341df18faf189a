/*
 * Looks up, saves and deletes cluster types and their libraries by passing each call to a table
 * class, either through a ReferenceDatabase template or inside a perform callback that receives
 * the SQLite handle. Saving first asks the tables whether the UUID is stored and then updates or
 * inserts. Deleting types works on both tables: the libraries' member lists are rewritten before
 * the type rows go. Look-ups of a single library yield a record, of which the caller gets just the
 * shared pointer, null when there is no record.
 */
#include "Chemistry/database/ReferenceDatabase+ClusterTypes.hpp"

#include <set>

#include "Chemistry/tables/ChemistryTable.hpp"
#include "Chemistry/tables/ClusterTypeLibraryTable.hpp"
#include "Chemistry/tables/ClusterTypeTable.hpp"
#include "Chemistry/tables/CompatibilityTable.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

using Support::ReferenceDatabase;
using Support::UUID;

namespace {

// Holds a callable, not a logger: each message calls clusterLog() to get the logger.
constexpr auto clusterLog = Support::namedLogger<"Chemistry">;

// Turns an empty result into nullopt and leaves a filled list in its order. The list is taken by
// value so that it can be moved into the optional on return.
template <typename T>
std::optional<std::vector<T>> noneIfEmpty(std::vector<T> list) {
    if (list.empty()) return std::nullopt;
    return list;
}

// An empty optional becomes a null pointer, so callers test the pointer and do not deal with the
// record.
std::shared_ptr<ClusterTypeLibrary> libraryOf(std::optional<ClusterTypeLibraryRecord> record) {
    return record ? record->library : nullptr;
}

} // namespace

// The argument type picks the form of the query: one UUID in an optional gives at most one type,
// while a name or a vector of UUIDs, as further down, gives a list.
std::optional<ClusterType> clusterType(const ReferenceDatabase& database, const UUID& uuid) {
    return database.query<ClusterTypeTable>(std::optional(uuid));
}

// Returns the table's list as it is, without noneIfEmpty, so here an empty result stays an empty
// vector.
std::vector<ClusterType> clusterTypes(const ReferenceDatabase& database, const UUID& ion, const UUID& cluster,
                                      const std::optional<UUID>& molecule) {
    return database.perform(
        [&](SQLite::Database& db) { return ClusterTypeTable::clusterTypes(ion, cluster, molecule, db); });
}

// Tries the cases in a fixed order and leaves at the first that fits: stored, compatible, several
// rows, new. Just the first passes on the result of update; the others return true unless
// something throws. For example, a UUID without a row that is listed as compatible is logged and
// not written, while one found in neither table has a row count of 0 and is inserted.
bool save(const ReferenceDatabase& database, const ClusterType& type) {
    return database.perform([&](SQLite::Database& db) {
        if (ClusterTypeTable::exists(type.uuid, db)) return ClusterTypeTable::update(type, db);
        // Has to come before the insert, or a type already covered by the compatibility table
        // would get a row of its own.
        if (CompatibilityTable::exists(type.uuid, db)) {
            clusterLog()->info("Compatible type exist for {}", type.name);
            return true;
        }
        // A uuid of several rows counts as not stored; its rows are rewritten, not joined by another.
        if (ChemistryTable::countRows(db, ClusterTypeTable::table, "uuid", type.uuid.uuidString()) > 0) {
            (void)ClusterTypeTable::update(type, db);
            return true;
        }
        // Reached with a row count of 0, so this becomes the first row of its UUID.
        ClusterTypeTable::insert(type, db);
        return true;
    });
}

void insert(const ReferenceDatabase& database, const ClusterType& type) {
    database.perform([&](SQLite::Database& db) { ClusterTypeTable::insert(type, db); });
}

bool clusterTypeExists(const ReferenceDatabase& database, const UUID& uuid) {
    return database.exists<ClusterTypeTable>(uuid);
}

std::optional<std::vector<ClusterType>> clusterTypes(const ReferenceDatabase& database) {
    return noneIfEmpty(database.queryAll<ClusterTypeTable>());
}

std::optional<std::vector<ClusterType>> clusterTypes(const ReferenceDatabase& database,
                                                     const std::vector<UUID>& uuids) {
    return noneIfEmpty(database.query<ClusterTypeTable>(uuids));
}

std::vector<ClusterType> clusterTypes(const ReferenceDatabase& database, const std::string& name) {
    return database.query<ClusterTypeTable>(std::optional(name));
}

// The savepoint makes the member lists and the type rows change together. Each library's list is
// written back even when it held none of the given UUIDs, and an empty uuids still walks the
// libraries. The overloads that take cluster types end up here too.
void deleteClusterTypes(const ReferenceDatabase& database, const std::vector<UUID>& uuids) {
    const std::set<UUID> gone(uuids.begin(), uuids.end());
    database.perform([&](SQLite::Database& db) {
        ChemistryTable::inSavepoint(db, "clusterTypeDeletion", [&] {
            for (const auto& [library, list] : ClusterTypeLibraryTable::clusterTypeLists(db)) {
                std::vector<UUID> kept;
                // Starts anew for each library, because one type may be a member of several.
                std::set<UUID> seen;
                // Keeps the first occurrence of each remaining UUID in its old order, since insert
                // reports true just once per value. With the list A, B, A, C and B to be deleted,
                // kept becomes A, C.
                for (const auto& uuid : list)
                    if (!gone.contains(uuid) && seen.insert(uuid).second) kept.push_back(uuid);
                clusterLog()->info(" update library {}", library.uuidString());
                (void)ClusterTypeLibraryTable::setClusterTypes(kept, library, db);
            }
            // Comes after the loop so that no library still lists a type whose row is gone.
            ClusterTypeTable::deleteItems(uuids, db);
        });
    });
}

// Reduces the types to their UUIDs; their other fields play no part in what is deleted.
void deleteClusterTypes(const ReferenceDatabase& database, const std::vector<ClusterType>& types) {
    std::vector<UUID> uuids;
    for (const auto& type : types) uuids.push_back(type.uuid);
    deleteClusterTypes(database, uuids);
}
// The vector type is spelled out to pick the UUID overload over the one that takes cluster types.
void deleteClusterType(const ReferenceDatabase& database, const ClusterType& type) {
    deleteClusterTypes(database, std::vector<UUID>{type.uuid});
}

bool clusterTypeTableExists(const ReferenceDatabase& database) { return database.tableExists<ClusterTypeTable>(); }
bool clusterTypeColumnExists(const ReferenceDatabase& database, const std::string& column) {
    return database.columnExists<ClusterTypeTable>(column);
}

std::shared_ptr<ClusterTypeLibrary> clusterTypeLibrary(const ReferenceDatabase& database, const UUID& uuid) {
    return libraryOf(database.query<ClusterTypeLibraryTable>(std::optional(uuid)));
}
// Uses first and not query, because a name may belong to several libraries and one is wanted.
std::shared_ptr<ClusterTypeLibrary> clusterTypeLibraryNamed(const ReferenceDatabase& database,
                                                            const std::string& name) {
    return libraryOf(database.first<ClusterTypeLibraryTable>(std::optional(name)));
}
std::shared_ptr<ClusterTypeLibrary> clusterTypeLibraryWithIdentifier(const ReferenceDatabase& database,
                                                                     const std::string& identifier) {
    return libraryOf(database.perform(
        [&](SQLite::Database& db) { return ClusterTypeLibraryTable::queryIdentifier(identifier, db); }));
}
std::shared_ptr<ClusterTypeLibrary> clusterTypeLibraryWithIDLName(const ReferenceDatabase& database,
                                                                  const std::string& nameIDL) {
    return libraryOf(
        database.perform([&](SQLite::Database& db) { return ClusterTypeLibraryTable::queryIDLName(nameIDL, db); }));
}

std::optional<std::vector<std::shared_ptr<ClusterTypeLibrary>>>
clusterTypeLibraries(const ReferenceDatabase& database) {
    std::vector<std::shared_ptr<ClusterTypeLibrary>> libraries;
    // The records are temporaries of this loop, so their pointers are moved out instead of shared.
    for (auto& record : database.queryAll<ClusterTypeLibraryTable>()) libraries.push_back(std::move(record.library));
    return noneIfEmpty(std::move(libraries));
}

std::vector<std::pair<std::string, UUID>> clusterTypeLibraryNames(const ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return ClusterTypeLibraryTable::libraryNames(db); });
}
std::map<std::string, UUID> clusterTypeLibraryNameDictionary(const ReferenceDatabase& database) {
    return database.getNameDictionary<ClusterTypeLibraryTable>();
}
bool clusterTypeLibraryExists(const ReferenceDatabase& database, const UUID& uuid) {
    return database.exists<ClusterTypeLibraryTable>(uuid);
}
bool exists(const ReferenceDatabase& database, const ClusterTypeLibrary& library) {
    return database.exists<ClusterTypeLibraryTable>(library.uuid());
}
bool clusterTypeLibraryExists(const ReferenceDatabase& database, const std::string& identifier) {
    return database.perform([&](SQLite::Database& db) { return ClusterTypeLibraryTable::exists(identifier, db); });
}

// Decides by UUID alone: a library with a stored UUID is updated even under a new name, and one
// with a new UUID goes to insert whatever its name.
void save(const ReferenceDatabase& database, const ClusterTypeLibrary& library) {
    database.perform([&](SQLite::Database& db) {
        if (ClusterTypeLibraryTable::exists(library.uuid(), db)) {
            (void)ClusterTypeLibraryTable::update(library, db);
            clusterLog()->info(" updated cluster type library {}", library.name());
        } else {
            ClusterTypeLibraryTable::insert(library, db);
            clusterLog()->info(" inserted new cluster type library {}", library.name());
        }
    });
}

void deleteClusterTypeLibrary(const ReferenceDatabase& database, const ClusterTypeLibrary& library) {
    database.perform([&](SQLite::Database& db) { ClusterTypeLibraryTable::deleteItems({library.uuid()}, db); });
}

bool clusterTypeLibraryTableExists(const ReferenceDatabase& database) {
    return database.tableExists<ClusterTypeLibraryTable>();
}
bool clusterTypeLibraryColumnExists(const ReferenceDatabase& database, const std::string& column) {
    return database.columnExists<ClusterTypeLibraryTable>(column);
}
void createClusterTypeTables(const ReferenceDatabase& database) {
    database.perform([](SQLite::Database& db) {
        ClusterTypeTable::create(db);
        ClusterTypeLibraryTable::create(db);
    });
}
void dropClusterTypeTables(const ReferenceDatabase& database) {
    database.perform([](SQLite::Database& db) {
        ClusterTypeTable::drop(db);
        ClusterTypeLibraryTable::drop(db);
    });
}

} // namespace Chemistry
