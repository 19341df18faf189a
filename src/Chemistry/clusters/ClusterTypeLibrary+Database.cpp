// The cluster catalog in the reference database: its rows read, written and
// deleted through the "ClusterTypeLibrary" table, and the loads that fill a
// catalog from the database or from the archives.
#include "Chemistry/database/CatalogDatabase.hpp"
#include "Chemistry/clusters/ClusterTypeLibrary.hpp"
#include "Chemistry/tables/ClusterTypeLibraryTable.hpp"

namespace Chemistry {

namespace {
using Stored = CatalogDatabase<ClusterTypeLibrary, ClusterTypeLibraryTable>;
}

// Built on first use and kept for the whole process, so the returned reference stays valid. The
// entries are matched by position: swapping two of the same type still compiles but puts a text in
// the wrong place.
const CatalogLoadTexts& ClusterTypeLibrary::loadTexts() {
    static const CatalogLoadTexts texts{"Cluster types library ",
                                        "Cluster types library ",
                                        "Cluster types library ",
                                        "Cluster types library ID ",
                                        "Loaded default cluster type library",
                                        "Cluster types library {} ({}) from data base",
                                        "Loaded Cluster types library {} ({}) from data base",
                                        "Loaded cluster types library {} ({}) from data base",
                                        true,
                                        true};
    return texts;
}

// This and the following wrappers pass on to the shared template, bound above to this catalog and
// its table, so that callers need only the catalog's own header.
std::shared_ptr<ClusterTypeLibrary> ClusterTypeLibrary::fromDatabase(const std::optional<Support::UUID>& uuid) {
    return Stored::fromDatabase(uuid);
}
std::shared_ptr<ClusterTypeLibrary> ClusterTypeLibrary::fetch(const std::optional<Support::UUID>& uuid) {
    return Stored::fetch(uuid);
}
std::shared_ptr<ClusterTypeLibrary> ClusterTypeLibrary::fetch(const std::string& name) { return Stored::fetch(name); }
bool ClusterTypeLibrary::exists(const std::optional<Support::UUID>& uuid) { return Stored::exists(uuid); }
std::map<std::string, Support::UUID> ClusterTypeLibrary::nameDictionary() { return Stored::nameDictionary(); }
void ClusterTypeLibrary::upsertRow() const { Stored::upsert(*this); }
void ClusterTypeLibrary::deleteRows() const { Stored::deleteRows(*this); }

// The three loads fill this object in place instead of returning a new catalog, which is why *this
// is handed to the shared loader.
void ClusterTypeLibrary::load(const std::optional<Support::UUID>& uuid, bool archive) {
    Stored::load(*this, uuid, archive);
}
void ClusterTypeLibrary::load(const std::string& name, const std::optional<std::string>& producer, bool archive) {
    Stored::load(*this, name, producer, archive);
}
void ClusterTypeLibrary::loadIdentifier(const std::string& identifier, bool archive) {
    Stored::loadIdentifier(*this, identifier, archive);
}

// Wraps upsertRow() so that the shared catalog operations meet one kind of error; calling
// upsertRow() directly skips this translation.
void ClusterTypeLibrary::saveToDatabase() {
    catalogDatabaseStep([&] { upsertRow(); });
}
void ClusterTypeLibrary::deleteFromDatabase() const {
    catalogDatabaseStep([&] { deleteRows(); });
}
std::map<std::string, Support::UUID> ClusterTypeLibrary::databaseCatalogs() {
    return catalogDatabaseStep([] { return nameDictionary(); });
}

std::vector<std::string> ClusterTypeLibrary::catalogNames(bool archive) {
    // The default catalog is never saved, so its name has to be put in by hand. With stored names
    // A and B the result is Default, A, B; with none stored it is Default alone.
    std::vector<std::string> names{std::string(defaultName)};
    // Only one source is asked: the archives or the database, never both merged.
    const auto stored = archive ? Operations::archivedNames() : Stored::names();
    names.insert(names.end(), stored.begin(), stored.end());
    return names;
}

} // namespace Chemistry
