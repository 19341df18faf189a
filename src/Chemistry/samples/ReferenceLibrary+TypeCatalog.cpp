/*
 * Connects reference libraries to the reference database. The row operations at the end do
 * nothing, or return an empty result, when no database is set; otherwise they run through
 * catalogDatabaseCall, so that callers see a TypeCatalogError. Loading by UUID, the name listings
 * and the save and delete hooks build on these, while `save`, `deleteCatalog` and `catalogs` go to
 * the shared Operations with the archive flag fixed to false.
 */
#include "Chemistry/samples/ReferenceLibrary.hpp"

#include "Chemistry/database/ReferenceDatabase+ReferenceLibrary.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

namespace {

// The block's result with the database's errors as the catalog's error.
template <typename Block>
decltype(auto) catalogDatabaseCall(Block&& block) {
    // The block's result type is passed on unchanged, which also lets blocks without a result,
    // such as the upsert, go through here. Other exception types are not converted.
    try {
        return block();
    } catch (const Support::ReferenceDatabaseError& error) {
        throw TypeCatalogError::referenceDatabaseError(error);
    }
}

} // namespace

void ReferenceLibrary::load(const std::optional<Support::UUID>& uuid) {
    if (!uuid) return;
    // The fetched library is a separate object, so this one keeps its old values when the fetch
    // throws or finds nothing.
    const auto found = fetch(*uuid);
    if (!found) throw TypeCatalogError::archiveIsUndefined("Reference " + uuid->uuidString() + " is not in data base");
    copyFrom(*found);
    CatalogFiles::catalogLog()->info(" Loaded reference library {} from data base", name());
}

std::shared_ptr<ReferenceLibrary> ReferenceLibrary::make(const std::optional<Support::UUID>& uuid, bool) {
    auto made = std::make_shared<ReferenceLibrary>();
    made->load(uuid);
    return made;
}

std::shared_ptr<ReferenceLibrary> ReferenceLibrary::fromDatabase(const std::optional<Support::UUID>& uuid) {
    if (!uuid) return nullptr;
    auto made = std::make_shared<ReferenceLibrary>();
    const auto database = referenceDatabase();
    if (!database) return made;
    // A missing row is no error here, unlike in `make`: the fresh library goes back with its own
    // new id, not the one asked for.
    if (const auto found = referenceLibrary(*database, *uuid)) made->copyFrom(*found);
    return made;
}

void ReferenceLibrary::save(const std::optional<std::string>& producer, bool) {
    Operations::save(*this, producer, false);
}

void ReferenceLibrary::saveToDatabase() const { upsertRow(); }

void ReferenceLibrary::deleteCatalog(const ReferenceLibrary* catalog, bool) {
    Operations::deleteCatalog(catalog, false);
}

void ReferenceLibrary::deleteFromDatabase() const { deleteRows(); }

std::vector<CatalogEntry> ReferenceLibrary::catalogs(bool) { return Operations::catalogList(false); }

std::map<std::string, Support::UUID> ReferenceLibrary::databaseCatalogs() { return nameDictionary(); }

std::vector<std::string> ReferenceLibrary::referenceNames() {
    std::vector<std::string> names;
    // The map holds one UUID per name and yields the names in plain string order; sortByName then
    // sets the order that callers see.
    for (const auto& [name, uuid] : nameDictionary()) names.push_back(name);
    CatalogFiles::sortByName(names);
    return names;
}

bool ReferenceLibrary::exists(const std::optional<Support::UUID>& uuid) {
    const auto database = referenceDatabase();
    if (!database || !uuid) return false;
    return catalogDatabaseCall([&] { return referenceLibraryExists(*database, *uuid); });
}

// Null means either no row or no database, and `load` answers both with the same error.
std::shared_ptr<ReferenceLibrary> ReferenceLibrary::fetch(const Support::UUID& uuid) {
    const auto database = referenceDatabase();
    if (!database) return nullptr;
    return catalogDatabaseCall([&] { return referenceLibrary(*database, uuid); });
}

std::shared_ptr<ReferenceLibrary> ReferenceLibrary::fetch(const std::string& name) {
    const auto database = referenceDatabase();
    if (!database) return nullptr;
    return catalogDatabaseCall([&] { return referenceLibraryNamed(*database, name); });
}

std::map<std::string, Support::UUID> ReferenceLibrary::nameDictionary() {
    const auto database = referenceDatabase();
    if (!database) return {};
    return catalogDatabaseCall([&] { return referenceLibraryNames(*database); });
}

// Returns quietly without a database, so the caller is not told that nothing was stored.
void ReferenceLibrary::upsertRow() const {
    const auto database = referenceDatabase();
    if (!database) return;
    catalogDatabaseCall([&] { insertOrUpdate(*database, *this); });
}

void ReferenceLibrary::deleteRows() const {
    const auto database = referenceDatabase();
    if (!database) return;
    catalogDatabaseCall([&] { deleteReferenceLibrary(*database, *this); });
}

} // namespace Chemistry
