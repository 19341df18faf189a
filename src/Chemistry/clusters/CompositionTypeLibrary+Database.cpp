// The composition catalog in the reference database: its rows read, written
// and deleted through the "CompositionTypeLibraryTable" table, and the loads
// that fill a catalog from the database or from the archives.
#include "Chemistry/database/CatalogDatabase.hpp"
#include "Chemistry/clusters/CompositionTypeLibrary.hpp"
#include "Chemistry/tables/CompositionTypeLibraryTable.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

namespace {
using Stored = CatalogDatabase<CompositionTypeLibrary, CompositionTypeLibraryTable>;
}

// The two closing flags switch the default cases of the shared loads. With false then true, the
// library's default UUID is looked up like any other, while the name "Default" gives the built-in
// content without reading the database or the archives. Each load pattern with placeholders takes
// two arguments, in the order its load passes them.
const CatalogLoadTexts& CompositionTypeLibrary::loadTexts() {
    static const CatalogLoadTexts texts{"Composition Library ",
                                        "Library ",
                                        "Composition types library ",
                                        "Composition types library ID ",
                                        " Loaded default composition types library",
                                        " Loaded composition type libray {} ({}) from data base",
                                        " Loaded Composition types library {} ({}) from data base",
                                        " Loaded composition types library {} ({}) from data base",
                                        false,
                                        true};
    return texts;
}

// Unlike load, this lets a database failure through as the database's own error, not as
// TypeCatalogError.
std::shared_ptr<CompositionTypeLibrary> CompositionTypeLibrary::fromDataBase(const std::optional<Support::UUID>& uuid) {
    return Stored::fromDatabase(uuid);
}
std::shared_ptr<CompositionTypeLibrary> CompositionTypeLibrary::fetch(const std::optional<Support::UUID>& uuid) {
    return Stored::fetch(uuid);
}
std::shared_ptr<CompositionTypeLibrary> CompositionTypeLibrary::fetch(const std::string& name) {
    return Stored::fetch(name);
}
bool CompositionTypeLibrary::exists(const std::optional<Support::UUID>& uuid) { return Stored::exists(uuid); }
std::map<std::string, Support::UUID> CompositionTypeLibrary::nameDictionary() { return Stored::nameDictionary(); }
void CompositionTypeLibrary::upsertRow() const { Stored::upsert(*this); }
void CompositionTypeLibrary::deleteRows() const { Stored::deleteRows(*this); }

// The stored catalog is fetched before this one is changed, so a UUID without a row throws and
// leaves the content as it was. Having no database attached ends in the same throw.
void CompositionTypeLibrary::load(const std::optional<Support::UUID>& uuid, bool archive) {
    Stored::load(*this, uuid, archive);
}
// The producer only matters for archives; the database is searched by name alone.
void CompositionTypeLibrary::load(const std::string& name, const std::optional<std::string>& producer, bool archive) {
    Stored::load(*this, name, producer, archive);
}
// There is no default case here: the identifier "Default" is looked up like any other.
void CompositionTypeLibrary::loadIdentifier(const std::string& identifier, bool archive) {
    Stored::loadIdentifier(*this, identifier, archive);
}

// A normal return does not prove that a row was written, since without a database the step does
// nothing.
void CompositionTypeLibrary::saveToDatabase() {
    catalogDatabaseStep([&] { upsertRow(); });
}
void CompositionTypeLibrary::deleteFromDatabase() const {
    catalogDatabaseStep([&] { deleteRows(); });
}
std::map<std::string, Support::UUID> CompositionTypeLibrary::databaseCatalogs() {
    return catalogDatabaseStep([] { return nameDictionary(); });
}

// The database names come sorted, and catalogs sharing a name appear once because they pass
// through a map keyed by name.
std::vector<std::string> CompositionTypeLibrary::catalogNames(bool archive) {
    return archive ? Operations::archivedNames() : Stored::names();
}

bool CompositionTypeLibrary::exists(const std::optional<Support::UUID>& uuid, bool archive) {
    return Stored::exists(uuid, archive);
}

std::vector<CatalogEntry> CompositionTypeLibrary::catalogList(bool dataBase) {
    // This test comes first, so asking for the archives throws even when no database is attached.
    if (!dataBase)
        throw TypeCatalogError::uuidAccessNotSupported(
            "Composition Types Library cannot be identified by its UUID when in archiveCompositionTypes mode");
    const auto database = referenceDatabase();
    if (!database) return {};
    return catalogDatabaseStep([&] {
        return database->perform([](SQLite::Database& db) { return CompositionTypeLibraryTable::storedNames(db); });
    });
}

} // namespace Chemistry
