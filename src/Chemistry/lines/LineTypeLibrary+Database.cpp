// The line catalog in the reference database: its row and line types read,
// written and deleted through the "LineTypeLibrary" and "LineType" tables,
// the loads that fill a catalog from the database or from the archives, and
// the refresh of its line types from their stored counterparts.
#include <fmt/format.h>

#include "Chemistry/database/CatalogDatabase.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Chemistry/tables/LineTypeLibraryTable.hpp"
#include "Chemistry/database/ReferenceDatabase+LineTypes.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

namespace {
using Stored = CatalogDatabase<LineTypeLibrary, LineTypeLibraryTable>;
}

// Moves line catalogs between memory and the reference database, with the row operations forwarded
// to the CatalogDatabase template bound here to this class and its table. The load overloads first
// fill this object and then, on request, link the cluster catalog, which depends on the UUID just
// loaded. Saving empties the shared line type cache, and so does the refresh, which replaces line
// types one position at a time with their stored counterparts.
const CatalogLoadTexts& LineTypeLibrary::loadTexts() {
    static const CatalogLoadTexts texts{"Library ",
                                        "Library ",
                                        "Library ",
                                        "Library ID ",
                                        " Loaded default library",
                                        " Loaded line type libray {} ({}) from data base",
                                        " Loaded line type libray {} ({}) from data base",
                                        " Loaded line type libray {} ({}) from data base",
                                        false,
                                        false};
    return texts;
}

std::shared_ptr<LineTypeLibrary> LineTypeLibrary::libraryFromDataBase(const std::optional<Support::UUID>& uuid) {
    return Stored::fetch(uuid);
}
std::shared_ptr<LineTypeLibrary> LineTypeLibrary::libraryFromDataBase(const std::string& name) {
    return Stored::fetch(name);
}
bool LineTypeLibrary::existsInDataBase(const std::optional<Support::UUID>& uuid) { return Stored::exists(uuid); }
std::map<std::string, Support::UUID> LineTypeLibrary::dataBaseNameDictionary() { return Stored::nameDictionary(); }
std::shared_ptr<LineTypeLibrary> LineTypeLibrary::fromDataBase(const std::optional<Support::UUID>& uuid) {
    return Stored::fromDatabase(uuid);
}
void LineTypeLibrary::updateInDataBase() const { Stored::upsert(*this); }
void LineTypeLibrary::deleteFromDataBase() const { Stored::deleteRows(*this); }

// The order matters: linkClusterTypeLibrary reads clusterCatalogUUID(), which is that of the newly
// loaded catalog only once Stored::load has filled this object. If linking throws, the line
// catalog is already loaded.
void LineTypeLibrary::load(const std::optional<Support::UUID>& uuid, bool archive, bool withClusters) {
    Stored::load(*this, uuid, archive);
    if (withClusters) linkClusterTypeLibrary(archive);
}

void LineTypeLibrary::load(const std::string& name, const std::optional<std::string>& producer, bool archive,
                           bool withClusters) {
    Stored::load(*this, name, producer, archive);
    if (withClusters) linkClusterTypeLibrary(archive);
}

void LineTypeLibrary::loadIdentifier(const std::string& identifier, bool archive, bool withClusters) {
    Stored::loadIdentifier(*this, identifier, archive);
    if (withClusters) linkClusterTypeLibrary(archive);
}

// Has the same effect as the load by UUID with its cluster flag set: the catalog first, then the
// link from the same place.
void LineTypeLibrary::reload(bool archive) {
    load(std::optional(uuid()), archive, false);
    linkClusterTypeLibrary(archive);
}

// The row and, through the table's member step, every line type of the catalog.
void LineTypeLibrary::saveToDatabase() {
    catalogDatabaseStep([&] { updateInDataBase(); });
    // Comes after the save, so a step that throws leaves the cached line types in place.
    LineType::resetPreloadedLineTypes();
}

void LineTypeLibrary::deleteFromDatabase() const {
    catalogDatabaseStep([&] { deleteFromDataBase(); });
}

std::map<std::string, Support::UUID> LineTypeLibrary::databaseCatalogs() {
    return catalogDatabaseStep([] { return dataBaseNameDictionary(); });
}

std::vector<std::string> LineTypeLibrary::catalogNames(bool archive) {
    return archive ? Operations::archivedNames() : Stored::names();
}

std::vector<CatalogEntry> LineTypeLibrary::catalogIdentifiers(bool archive) {
    // Checked before the database is looked up, so archive mode throws even when no database is
    // available, whereas database mode then gives an empty list.
    if (archive)
        throw TypeCatalogError::uuidAccessNotSupported(
            "Library cannot be identified by its UUID when in archiveLineTypes mode");
    const auto database = referenceDatabase();
    if (!database) return {};
    return catalogDatabaseStep([&] {
        return database->perform([](SQLite::Database& db) { return LineTypeLibraryTable::libraryIdentifiers(db); });
    });
}

bool LineTypeLibrary::exists(const std::optional<Support::UUID>& uuid, bool archive) {
    return Stored::exists(uuid, archive);
}

// Walks a snapshot of the items and looks each one up by itself. Each result is written back at
// once, so if a lookup throws at position 3, positions 0 to 2 already hold their replacements.
void LineTypeLibrary::updateFromReferenceDatabase() {
    const auto& log = CatalogFiles::catalogLog();
    log->info(fmt::runtime(updateLine), name(), uuid().uuidString());
    // Emptied before the loop, so that line types preloaded earlier cannot serve a lookup made
    // during the refresh.
    LineType::resetPreloadedLineTypes();
    const auto items = catalogItems();
    const auto database = referenceDatabase();
    for (size_t position = 0; position < items.size(); ++position) {
        const LineType& lineType = items[position];
        // Stays empty without a database; every line type then takes the else branch below.
        std::optional<std::vector<LineType>> found;
        if (database)
            found = catalogDatabaseStep([&] { return lineTypesMatching(*database, std::optional(lineType)); });
        LineType replacement;
        // Only a single match is taken over; two candidates give no ground for a choice, so the
        // line type stays and is tagged with this catalog's name and identifier.
        if (found && found->size() == 1) {
            replacement = found->front();
        } else {
            replacement = LineType::libraryLineType(lineType, name(), identifier());
            if (!found) {
                log->error(" Did not find type {} in reference library!", lineType.formula());
            } else {
                log->error(" Ambigious line type: {}", lineType.formula());
                for (const auto& candidate : *found) {
                    std::string alternatives;
                    if (candidate.alternatives)
                        for (const auto& molecule : *candidate.alternatives) alternatives += molecule.formulaString() + ", ";
                    log->error(" -> possible match: {} ({})  == ({}) ", candidate.formula(),
                               candidate.uuid.uuidString(), alternatives);
                }
            }
        }
        // Written back at its position of the current list (one that has
        // become shorter meanwhile keeps what it has).
        auto current = catalogItems();
        // For a snapshot of 5 items and a current list cut to 3, the results for positions 3 and 4
        // are dropped instead of written past the end.
        if (position < current.size()) {
            current[position] = std::move(replacement);
            setCatalogItems(std::move(current));
        }
    }
}

} // namespace Chemistry
