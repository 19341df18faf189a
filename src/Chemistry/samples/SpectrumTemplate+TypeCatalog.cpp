// The spectrum template's catalog operations: loading by UUID, name and
// identifier from the reference database or the project's archives, the
// listings, the upgrade of old archives, the reading of an archive by name and
// the hooks through which the shared save and deletion reach the database.
#include <algorithm>

#include "Chemistry/database/ReferenceDatabase+SpectrumTemplates.hpp"
#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "Chemistry/tables/SpectrumTemplateTable.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

namespace {

// The template messages keep the subsystem text of the system's logs.
constexpr auto templateLog = Support::namedLogger<"ChemistryInfo.id">;

// Runs a database operation; its failure becomes the catalog's error.
template <typename Operation>
auto withDatabase(const Support::ReferenceDatabase& database, Operation&& operation) {
    // Only ReferenceDatabaseError is converted; other exceptions pass through. The result comes
    // back by value, or not at all for an operation such as the deletion.
    try {
        return database.perform(std::forward<Operation>(operation));
    } catch (const Support::ReferenceDatabaseError& error) {
        throw TypeCatalogError::referenceDatabaseError(error);
    }
}

// Turns a missing record into a null pointer, so that the loaders can use one test for no row and
// no database.
std::shared_ptr<SpectrumTemplate> stored(std::optional<SpectrumTemplateRecord> record) {
    return record ? record->library : nullptr;
}

} // namespace

// Fills this template in place. From the database it queries by UUID and copies the found
// template's values in; from the archives it first finds the name that the UUID is archived under
// and then loads by that name. Either way, a UUID that is not found throws archiveIsUndefined.
void SpectrumTemplate::load(const std::optional<Support::UUID>& uuid, bool archive) {
    // No UUID stands for the default template: only the log line is written, and this object keeps
    // the values it has.
    if (!uuid) {
        templateLog()->info("Loaded default template");
        return;
    }
    const std::string text = uuid->uuidString();
    if (!archive) {
        const auto database = referenceDatabase();
        // Without a database `found` is null, just as without a row, so both end in the error
        // below.
        const auto found = database ? stored(withDatabase(*database, [&](SQLite::Database& db) {
            return SpectrumTemplateTable::query(*uuid, db);
        }))
                                    : nullptr;
        if (!found) throw TypeCatalogError::archiveIsUndefined("Spectrum Template " + text + " is not in data base");
        copyFrom(*found);
        templateLog()->info("Loaded spectrum template {} ({}) from data base", name(), text);
        return;
    }
    const auto archived = Operations::archivedName(*uuid);
    if (!archived) throw TypeCatalogError::archiveIsUndefined("Template " + text + " is not archived");
    // The default template is not read from an archive; this object keeps its present values.
    if (*archived == defaultName) return;
    Operations::loadArchive(*this, *archived, std::nullopt);
}

// Uses the same two sources as loading by UUID, but tests the default name first, so that name
// returns without a look at the archives or the database, whatever the flag.
void SpectrumTemplate::load(const std::string& requested, const std::optional<std::string>& producer, bool archive) {
    if (requested == defaultName) return;
    if (archive) {
        Operations::loadArchive(*this, requested, producer);
        return;
    }
    const auto database = referenceDatabase();
    const auto found = database ? stored(withDatabase(*database, [&](SQLite::Database& db) {
        // The query by name gives a list; when several rows share the name, the first is taken and
        // the rest are ignored.
        auto rows = SpectrumTemplateTable::query(requested, db);
        return rows.empty() ? std::nullopt : std::optional(std::move(rows.front()));
    }))
                                : nullptr;
    if (!found) throw TypeCatalogError::archiveIsUndefined("Template " + requested + " is not in data base");
    copyFrom(*found);
    templateLog()->info("Loaded template {} ({}) from data base", requested, uuid().uuidString());
}

// Unlike the load by name, this has no early return for the default name: every identifier is
// looked up. The two-argument `loadArchive` is the one given an identifier; loads by name also
// pass a producer, even when it is absent.
void SpectrumTemplate::loadIdentifier(const std::string& identifier, bool archive) {
    if (archive) {
        Operations::loadArchive(*this, identifier);
        return;
    }
    const auto database = referenceDatabase();
    const auto found = database ? stored(withDatabase(*database, [&](SQLite::Database& db) {
        return SpectrumTemplateTable::queryIdentifier(identifier, db);
    }))
                                : nullptr;
    if (!found) throw TypeCatalogError::archiveIsUndefined("Template ID " + identifier + " is not in data base");
    copyFrom(*found);
    templateLog()->info("Loaded template {} ({}) from data base", name(), uuid().uuidString());
}

// Looks only in the archives and reports a TypeCatalogError through the log and a null result
// instead of throwing, so callers must test the pointer. Other exceptions still reach them. The
// default name gives a freshly built template with nothing loaded into it.
std::shared_ptr<SpectrumTemplate> SpectrumTemplate::named(const std::string& name) {
    auto made = std::make_shared<SpectrumTemplate>();
    if (name == defaultName) return made;
    try {
        Operations::loadArchive(*made, name, std::nullopt);
        return made;
    } catch (const TypeCatalogError& error) {
        switch (error.errorCase()) {
        case TypeCatalogError::Case::fileDoesNotExist: templateLog()->error("Error: {}", error.payload()); break;
        case TypeCatalogError::Case::directoryDoesNotExist:
            templateLog()->error("Project's template directory does not exist!");
            break;
        case TypeCatalogError::Case::unarchiveError: templateLog()->error("Failed to unarchive template {}!", name); break;
        default: templateLog()->error("Failed to load template {}!", name); break;
        }
        return nullptr;
    }
}

// Each archive is loaded into a fresh template, and only one whose loaded version is below
// upgradedVersion is saved, back to the archives. An exception from a load or a save ends the
// loop, so the archives after it are not visited.
void SpectrumTemplate::upgradeArchives() {
    for (const auto& [name, path] : state().archivesByName.read()) {
        auto archived = std::make_shared<SpectrumTemplate>();
        archived->load(path);
        if (archived->version() < upgradedVersion) archived->save(std::nullopt, true);
    }
}

// The sort covers the database names only; archived names keep the order in which Operations
// returns them.
std::vector<std::string> SpectrumTemplate::catalogNames(bool archive) {
    if (archive) return Operations::archivedNames();
    std::vector<std::string> names;
    for (const auto& [name, uuid] : databaseCatalogs()) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// The archive case throws before the database is looked at, while a missing database just gives an
// empty list.
std::vector<CatalogEntry> SpectrumTemplate::identifiers(bool archive) {
    if (archive)
        throw TypeCatalogError::uuidAccessNotSupported(
            "Template cannot be located by its UUID when in archiveSpectrumTemplates mode");
    const auto database = referenceDatabase();
    if (!database) return {};
    return withDatabase(*database, [](SQLite::Database& db) { return SpectrumTemplateTable::identifierList(db); });
}

// A missing UUID or database answers false, but a query that fails throws, so false is not used to
// hide a database error.
bool SpectrumTemplate::exists(const std::optional<Support::UUID>& uuid, bool archive) {
    if (!uuid) return false;
    if (archive) return Operations::archivedName(*uuid).has_value();
    const auto database = referenceDatabase();
    if (!database) return false;
    return withDatabase(*database, [&](SQLite::Database& db) { return SpectrumTemplateTable::exists(*uuid, db); });
}

void SpectrumTemplate::saveToDatabase() const {
    const auto database = referenceDatabase();
    if (!database) return;
    // `insertOrUpdate` takes the reference database itself and not the SQLite connection that
    // `withDatabase` hands to its operation, so the error is converted here in the same way.
    try {
        insertOrUpdate(*database, *this);
    } catch (const Support::ReferenceDatabaseError& error) {
        throw TypeCatalogError::referenceDatabaseError(error);
    }
}

void SpectrumTemplate::deleteFromDatabase() const {
    const auto database = referenceDatabase();
    if (!database) return;
    // `deleteItems` takes a list, here of one UUID. Nothing else of the template is passed, so
    // changes made to it since it was saved do not matter.
    withDatabase(*database, [&](SQLite::Database& db) { SpectrumTemplateTable::deleteItems({uuid()}, db); });
}

// A map has room for one UUID per name, so rows that share a name show up as a single entry here
// and in `catalogNames`.
std::map<std::string, Support::UUID> SpectrumTemplate::databaseCatalogs() {
    const auto database = referenceDatabase();
    if (!database) return {};
    return withDatabase(*database, [](SQLite::Database& db) { return SpectrumTemplateTable::getNameDictionary(db); });
}

} // namespace Chemistry
