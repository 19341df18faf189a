/*
 * Connects targets to the reference database and to the project's archives. The load functions
 * find a stored target, copy it into this object and throw a TypeCatalogError when there is none;
 * the name "Default" sets default header values instead. The plain database queries give false,
 * null or an empty result when no database is available. Errors of the database itself are turned
 * into catalog errors by catalogStep(), which the loading, saving, deleting and listing functions
 * put around their database work.
 */
#include <algorithm>

#include "Chemistry/database/ReferenceDatabase+Targets.hpp"
#include "Chemistry/samples/Target.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

using Support::UUID;

namespace {

// Every target read by allDatabaseTargets, by id; nothing reads it.
Support::Synchronized<std::map<UUID, std::shared_ptr<Target>>>& targetCache() {
    // Created on the first call, so it does not depend on the order in which other static objects
    // are set up.
    static Support::Synchronized<std::map<UUID, std::shared_ptr<Target>>> cache;
    return cache;
}

// Runs a database step of a catalog operation; its failure becomes the catalog's error.
template <typename Step>
auto catalogStep(Step&& step) {
    // Only ReferenceDatabaseError is translated; other exceptions pass through unchanged. The step
    // may return nothing, since returning a void call is allowed here.
    try {
        return step();
    } catch (const Support::ReferenceDatabaseError& error) {
        throw TypeCatalogError::referenceDatabaseError(error);
    }
}

} // namespace

bool Target::existsInDatabase(const std::optional<UUID>& id) {
    const auto database = referenceDatabase();
    return id && database && targetExists(*database, *id);
}

std::shared_ptr<Target> Target::databaseTarget(const std::optional<UUID>& id) {
    const auto database = referenceDatabase();
    if (!id || !database) return nullptr;
    // The namespace is needed: a plain target would find the static member Target::target(), which
    // takes a remote record.
    return Chemistry::target(*database, *id);
}

std::shared_ptr<Target> Target::databaseTarget(const std::string& name) {
    const auto database = referenceDatabase();
    return database ? targetNamed(*database, name) : nullptr;
}

std::map<std::string, UUID> Target::databaseNames() {
    const auto database = referenceDatabase();
    return database ? targetNameDictionary(*database) : std::map<std::string, UUID>{};
}

// The returned list keeps the order the database gave; the name order matters just for filling the
// cache.
std::vector<std::shared_ptr<Target>> Target::allDatabaseTargets() {
    const auto database = referenceDatabase();
    if (!database) return {};
    auto targets = allTargets(*database);
    std::vector<std::pair<std::string, size_t>> byName;
    // sortByName() works on bare strings, so the index is kept beside the name to find the target
    // again after sorting.
    for (size_t i = 0; i < targets.size(); ++i) byName.emplace_back(targets[i]->name(), i);
    std::vector<std::string> order;
    for (const auto& entry : byName) order.push_back(entry.first);
    CatalogFiles::sortByName(order);
    // Entered in name order, so of several targets with one id the last in that order stays.
    targetCache().withLock([&](auto& cache) {
        // Marks targets already entered, so that equal names are told apart. If the targets at 0
        // and 3 are both named "A", the first "A" takes 0 and the second skips it and takes 3.
        std::vector<bool> entered(targets.size(), false);
        for (const auto& name : order)
            for (const auto& [text, i] : byName)
                if (!entered[i] && text == name) {
                    cache.insert_or_assign(targets[i]->uuid(), targets[i]);
                    entered[i] = true;
                    break;
                }
    });
    return targets;
}

// Drops the cache's own pointers; targets still held elsewhere stay alive.
void Target::clearTargetCache() { targetCache().write({}); }

// Null is returned just for a missing id. An id that is not found gives a new default target, so a
// non-null result does not prove that the id is stored.
std::shared_ptr<Target> Target::copyFromDatabase(const std::optional<UUID>& id) {
    if (!id) return nullptr;
    auto made = std::make_shared<Target>();
    if (const auto stored = databaseTarget(id)) made->copyFrom(*stored);
    return made;
}

// Does nothing without a database, so a normal return does not prove that a row was written.
void Target::saveToDatabase() const {
    const auto database = referenceDatabase();
    if (!database) return;
    catalogStep([&] { insertOrUpdate(*database, *this); });
}

void Target::deleteFromDatabase() const {
    const auto database = referenceDatabase();
    if (!database) return;
    catalogStep([&] { deleteTarget(*database, *this); });
}

// Changes these four header values and leaves the UUID and the contents as they were.
void Target::loadDefault() {
    setName(std::string(defaultName));
    setIdentifier(CatalogFiles::newIdentifier());
    setVersion(formatVersion);
    setRevision(1);
}

void Target::load(const std::optional<UUID>& id, bool archive) {
    const auto& log = CatalogFiles::catalogLog();
    if (!id) {
        loadDefault();
        log->info(" Loaded default target");
        return;
    }
    if (!archive) {
        const auto found = catalogStep([&] { return databaseTarget(id); });
        // A failed query has already been thrown by catalogStep(), so null here means no such row
        // or no database.
        if (!found) throw TypeCatalogError::archiveIsUndefined("Target " + id->uuidString() + " is not in data base");
        copyFrom(*found);
        log->info(" Loaded target {} ({}) from data base", name(), id->uuidString());
        return;
    }
    const auto archived = Operations::archivedName(*id);
    if (!archived) throw TypeCatalogError::archiveIsUndefined("Target " + id->uuidString() + " is not archived");
    // An archive with the default name is not read; the default values are set instead.
    if (*archived == defaultName)
        loadDefault();
    else
        Operations::loadArchive(*this, *archived, std::nullopt);
}

void Target::load(const std::string& name, const std::optional<std::string>& producer, bool archive) {
    // Checked before the source is chosen, so "Default" reads neither the database nor an archive.
    if (name == defaultName) {
        loadDefault();
        return;
    }
    if (archive) {
        Operations::loadArchive(*this, name, producer);
        return;
    }
    const auto found = catalogStep([&] { return databaseTarget(name); });
    if (!found) throw TypeCatalogError::archiveIsUndefined("Target " + name + " is not in data base");
    copyFrom(*found);
    // The parameter hides the member function name(), hence this->.
    CatalogFiles::catalogLog()->info(" Loaded target {} ({}) from data base", this->name(), uuid().uuidString());
}

void Target::loadIdentifier(const std::string& identifier, bool archive) {
    if (archive) {
        Operations::loadArchive(*this, identifier);
    } else {
        const auto database = referenceDatabase();
        // Without a database the result is null and ends in the same error as an unknown
        // identifier.
        const auto found =
            database ? catalogStep([&] { return targetWithIdentifier(*database, identifier); }) : nullptr;
        if (!found) throw TypeCatalogError::archiveIsUndefined("Target ID " + identifier + " is not in data base");
        copyFrom(*found);
        CatalogFiles::catalogLog()->info(" Loaded target {} ({}) from data base", name(), uuid().uuidString());
    }
    // Comes last because upgrade() decides by the version that has just been loaded.
    upgrade();
}

std::vector<CatalogEntry> Target::catalogs(bool archive) {
    return catalogStep([&] { return Operations::catalogList(archive); });
}

std::vector<std::string> Target::catalogNames(bool archive) {
    if (archive) return Operations::archivedNames();
    std::vector<std::string> names;
    for (const auto& [name, id] : catalogStep([] { return databaseNames(); })) names.push_back(name);
    // The map yields its names in plain string order, so they are put into the catalog's own order
    // here.
    CatalogFiles::sortByName(names);
    return names;
}

void Target::upgradeArchives(bool archive) {
    for (const auto& [name, path] : state().archivesByName.read()) {
        // A new target for each archive, so nothing read from one can remain in the next.
        Target target;
        target.load(path);
        if (target.version() < formatVersion && Contamination::lineTypeRegistry().empty())
            target.save(std::nullopt, archive);
    }
}

} // namespace Chemistry
