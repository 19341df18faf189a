/*
 * Looks up, saves and deletes composition types and their libraries, each call going to a table
 * class through a ReferenceDatabase template or a perform callback. A type can be written in three
 * ways: insert writes without asking, save chooses between update and insert by UUID, and
 * matchOrInsert first seeks a stored type that can stand for the incoming one. After
 * matchOrInsert, callers have to go on with the returned type, since its UUID may differ from the
 * one passed in. Look-ups of a single library return a shared pointer, null when there is no
 * record.
 */
#include "Chemistry/database/ReferenceDatabase+CompositionType.hpp"

#include "Chemistry/tables/CompatibilityTable.hpp"
#include "Chemistry/tables/CompositionTypeLibraryTable.hpp"
#include "Chemistry/tables/CompositionTypeTable.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

using Support::ReferenceDatabase;
using Support::UUID;

namespace {

constexpr auto compositionLog = Support::namedLogger<"Chemistry">;

// Maps a missing record to a null pointer, so every single-library look-up below reports no hit in
// the same way.
std::shared_ptr<CompositionTypeLibrary> libraryOf(std::optional<CompositionTypeLibraryRecord> record) {
    return record ? record->library : nullptr;
}

} // namespace

std::optional<CompositionType> compositionType(const ReferenceDatabase& database, const UUID& uuid) {
    return database.query<CompositionTypeTable>(std::optional(uuid));
}
// The lists of composition types are plain vectors, so no match shows as an empty vector and not
// as nullopt.
std::vector<CompositionType> compositionTypes(const ReferenceDatabase& database, const std::string& name) {
    return database.query<CompositionTypeTable>(std::optional(name));
}
std::vector<CompositionType> compositionTypes(const ReferenceDatabase& database, const std::vector<UUID>& uuids) {
    return database.query<CompositionTypeTable>(uuids);
}
std::vector<CompositionType> compositionTypes(const ReferenceDatabase& database) {
    return database.queryAll<CompositionTypeTable>();
}
bool compositionTypeExists(const ReferenceDatabase& database, const UUID& uuid) {
    return database.exists<CompositionTypeTable>(uuid);
}
void insert(const ReferenceDatabase& database, const CompositionType& type) {
    database.perform([&](SQLite::Database& db) { CompositionTypeTable::insert(type, db); });
}

// A stored UUID wins over the compatibility list: the type is updated even if it is listed there
// too. The result of update is passed on, while the other two paths return true unless something
// throws.
bool save(const ReferenceDatabase& database, const CompositionType& type) {
    return database.perform([&](SQLite::Database& db) {
        if (CompositionTypeTable::exists(type.uuid, db)) return CompositionTypeTable::update(type, db);
        // Keeps a type that the compatibility table covers from getting a row of its own; the true
        // tells the caller that nothing is left to do.
        if (CompatibilityTable::exists(type.uuid, db)) {
            compositionLog()->info("Compatible type exist for {}", type.name);
            return true;
        }
        CompositionTypeTable::insert(type, db);
        return true;
    });
}

void deleteCompositionType(const ReferenceDatabase& database, const CompositionType& type) {
    database.deleteItem<CompositionTypeTable>(type);
}

bool compositionTypeTableExists(const ReferenceDatabase& database) {
    return database.tableExists<CompositionTypeTable>();
}
bool compositionTypeColumnExists(const ReferenceDatabase& database, const std::string& column) {
    return database.columnExists<CompositionTypeTable>(column);
}

// Settles an incoming type in three steps: a stored UUID ends the search, then the stored types of
// the same name are compared, and last the type is inserted. For example, a type with a new UUID,
// the name Quartz, dbID 7 and density 2.65 is answered with the stored Quartz of dbID 7 and
// density 2.65, under the stored UUID. If the stored density is 2.66, nothing matches and the
// incoming type is added.
CompositionType matchOrInsert(const ReferenceDatabase& database, const CompositionType& type) {
    return database.perform([&](SQLite::Database& db) {
        // Returns the caller's own values, not the stored row. Nothing is compared or written
        // here, so fields that differ from the row stay different; save is the call that updates
        // them.
        if (CompositionTypeTable::exists(type.uuid, db)) return type;
        // A name without stored types gives no candidates, and the insert below follows directly.
        for (const auto& candidate : CompositionTypeTable::query(type.name, db)) {
            // An equal UUID is enough by itself; otherwise name, dbID and density all have to
            // agree. Density is compared with == and no tolerance, so a value rounded differently
            // counts as another type.
            if (candidate.uuid == type.uuid ||
                (candidate.name == type.name && candidate.dbID == type.dbID && candidate.density == type.density)) {
                compositionLog()->info("matched existing composition type {}: {} in reference database",
                                       candidate.name, candidate.typeDescription);
                // The first match in query order wins; later candidates with the same three values
                // are not looked at.
                return candidate;
            }
        }
        // Reached when neither the UUID nor the three values matched, so the type is stored under
        // its own UUID and returned unchanged.
        CompositionTypeTable::insert(type, db);
        compositionLog()->info("added composition type {}: {} to reference database", type.name,
                               type.typeDescription);
        return type;
    });
}

std::shared_ptr<CompositionTypeLibrary> compositionTypeLibrary(const ReferenceDatabase& database, const UUID& uuid) {
    return libraryOf(database.query<CompositionTypeLibraryTable>(std::optional(uuid)));
}
std::shared_ptr<CompositionTypeLibrary> compositionTypeLibraryWithIdentifier(const ReferenceDatabase& database,
                                                                             const std::string& identifier) {
    return libraryOf(database.perform(
        [&](SQLite::Database& db) { return CompositionTypeLibraryTable::queryIdentifier(identifier, db); }));
}
// Names need not be unique, so first takes one library where a list would otherwise be needed.
std::shared_ptr<CompositionTypeLibrary> compositionTypeLibraryNamed(const ReferenceDatabase& database,
                                                                    const std::string& name) {
    return libraryOf(database.first<CompositionTypeLibraryTable>(std::optional(name)));
}
std::shared_ptr<CompositionTypeLibrary> compositionTypeLibraryWithIDLName(const ReferenceDatabase& database,
                                                                          const std::string& nameIDL) {
    return libraryOf(
        database.perform([&](SQLite::Database& db) { return CompositionTypeLibraryTable::queryIDLName(nameIDL, db); }));
}
std::vector<std::pair<std::string, UUID>> compositionTypeLibraryNames(const ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return CompositionTypeLibraryTable::libraryNames(db); });
}
// A map holds one entry per name, so libraries that share a name can be told apart just through
// the pairs of compositionTypeLibraryNames.
std::map<std::string, UUID> compositionTypeLibraryNameDictionary(const ReferenceDatabase& database) {
    return database.getNameDictionary<CompositionTypeLibraryTable>();
}
bool exists(const ReferenceDatabase& database, const CompositionTypeLibrary& library) {
    return database.exists<CompositionTypeLibraryTable>(library.uuid());
}
bool compositionTypeLibraryExists(const ReferenceDatabase& database, const UUID& uuid) {
    return database.exists<CompositionTypeLibraryTable>(uuid);
}
// Asks by identifier, so the answer does not tell which UUID the library has;
// compositionTypeLibraryIdentifiers gives both.
bool compositionTypeLibraryExists(const ReferenceDatabase& database, const std::string& identifier) {
    return database.perform(
        [&](SQLite::Database& db) { return CompositionTypeLibraryTable::exists(identifier, db); });
}
void deleteCompositionTypeLibrary(const ReferenceDatabase& database, const CompositionTypeLibrary& library) {
    database.perform([&](SQLite::Database& db) { CompositionTypeLibraryTable::deleteItems({library.uuid()}, db); });
}
bool compositionTypeLibraryTableExists(const ReferenceDatabase& database) {
    return database.tableExists<CompositionTypeLibraryTable>();
}
bool compositionTypeLibraryColumnExists(const ReferenceDatabase& database, const std::string& column) {
    return database.columnExists<CompositionTypeLibraryTable>(column);
}
std::vector<std::pair<std::string, UUID>> compositionTypeLibraryIdentifiers(const ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return CompositionTypeLibraryTable::libraryIdentifiers(db); });
}

// Decides by UUID alone, so a renamed library with a stored UUID is updated and not added a second
// time. The result of update is dropped: the message says that the update ran, not what it
// changed.
void save(const ReferenceDatabase& database, const CompositionTypeLibrary& library) {
    database.perform([&](SQLite::Database& db) {
        if (CompositionTypeLibraryTable::exists(library.uuid(), db)) {
            (void)CompositionTypeLibraryTable::update(library, db);
            compositionLog()->info(" updated composition types library {}", library.name());
        } else {
            CompositionTypeLibraryTable::insert(library, db);
            compositionLog()->info(" inserted new composition types library {}", library.name());
        }
    });
}

void createCompositionTypeTables(const ReferenceDatabase& database) {
    database.perform([](SQLite::Database& db) {
        CompositionTypeTable::create(db);
        CompositionTypeLibraryTable::create(db);
    });
}
// Removes the types and the libraries together; createCompositionTypeTables has to run before
// either table is used again.
void dropCompositionTypeTables(const ReferenceDatabase& database) {
    database.perform([](SQLite::Database& db) {
        CompositionTypeTable::drop(db);
        CompositionTypeLibraryTable::drop(db);
    });
}

} // namespace Chemistry
