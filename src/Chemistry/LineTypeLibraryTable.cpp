/*
 * Translates line type catalogs to and from rows of their table, including the reference each one
 * holds to a cluster catalog. The layout and the column values serve the shared library row code,
 * which handles the member list in its own column. Reading a row gives the catalog without its
 * members. Columns absent from an older table can be added, and members can be written for a
 * library row on their own.
 */
#include "Chemistry/LineTypeLibraryTable.hpp"

#include "Chemistry/ChemistryInfo.hpp"
#include "Chemistry/ClusterTypeLibrary.hpp"
#include "Chemistry/LineTypeLibraryTableColumns.hpp"

namespace Chemistry {

using namespace ChemistryTable;
using namespace LineTypeLibraryColumns;

const LibraryRows::Layout& LineTypeLibraryRows::layout() {
    static const LibraryRows::Layout value{table, columns, names, "idlLibraryName", "lineTypes", "updatedAt"};
    return value;
}

// The caller chooses the revision, so the one in the catalog is not used here. The update time is
// the moment of the call, not a value taken from the catalog.
std::vector<std::pair<std::string_view, Bound>> LineTypeLibraryRows::ownValues(const Library& l,
                                                                              int64_t storedRevision) {
    return {{"libraryName", l.name()},
            {"idlLibraryName", Bound(l.nameIDL())},
            {"libraryIdentifier", l.identifier()},
            {"version", double(l.version())},
            {"revision", storedRevision},
            {"privateAccess", l.privateAccess()},
            {"isDefault", l.isDefault()},
            {"build", ChemistryInfo::buildNumber()},
            {"updatedAt", dateText(Support::Date::now())},
            {"lastRevisedBy", l.lastRevisedBy()},
            {"catalogIsotopes", l.catalogIsotopes()},
            {"clusterCatalogUUID", Bound(uuidText(l.clusterCatalogUUID()))},
            {"clusterCatalogName", l.clusterCatalogName()},
            {"clusterCatalogNameIDL", Bound(l.clusterCatalogNameIDL())},
            {"clusterCatalogIdentifier", l.clusterCatalogIdentifier()},
            {"clusterCatalogRevision", l.clusterCatalogRevision()}};
}

std::shared_ptr<LineTypeLibrary> LineTypeLibraryRows::libraryFrom(const RowReader& row) {
    auto l = std::make_shared<Library>();
    l->setSource(CatalogSource::dataBase);
    const auto parsed = Support::UUID::parse(row.text(uuid));
    // A row without a readable UUID is an error, since members and updates are tied to the library
    // by it.
    if (!parsed) row.fail(uuid, "the text is not a UUID");
    l->setUUID(*parsed);
    l->setName(row.text(libraryName));
    l->setNameIDL(row.optionalText(idlLibraryName));
    l->setIdentifier(row.text(libraryIdentifier));
    l->setVersion(static_cast<float>(row.real(version)));
    l->setRevision(row.integer(revision));
    l->setPrivateAccess(row.boolean(privateAccess));
    l->setIsDefault(row.boolean(isDefault));
    l->setLastRevisedBy(row.text(lastRevisedBy));
    l->setCatalogIsotopes(row.boolean(catalogIsotopes));
    const auto cluster = row.optionalText(clusterCatalogUUID);
    const auto clusterUUID = cluster ? Support::UUID::parse(*cluster) : std::nullopt;
    // Unlike the row's own UUID, a NULL or unreadable cluster catalog UUID is tolerated and
    // replaced by that of the default cluster library.
    l->setClusterCatalogUUID(clusterUUID.value_or(ClusterTypeLibrary::defaultUUID()));
    l->setClusterCatalogName(row.text(clusterCatalogName));
    l->setClusterCatalogNameIDL(row.optionalText(clusterCatalogNameIDL));
    l->setClusterCatalogIdentifier(row.text(clusterCatalogIdentifier));
    l->setClusterCatalogRevision(row.integer(clusterCatalogRevision));
    return l;
}

// Each call runs whatever the others return, and the result names the columns whose call returned
// true, in this order.
std::vector<std::string> LineTypeLibraryTable::addMissingColumns(SQLite::Database& db) {
    std::vector<std::string> added;
    if (addIsDefaultColumn(db)) added.emplace_back("isDefault");
    if (addPrivateAccessColumn(db)) added.emplace_back("privateAccess");
    if (addClusterCatalogUUIDColumn(db)) added.emplace_back("clusterCatalogUUID");
    return added;
}

// The members are written first, and the result of that step is what gets stored as the library's
// list. No savepoint is opened here, so a caller that needs both steps to succeed or fail together
// must provide one.
void LineTypeLibraryTable::writeMembers(const std::vector<LineType>& list, const Support::UUID& library,
                                        SQLite::Database& db) {
    LibraryRows::setInsertedMembers(LineTypeLibraryRows::layout(), LibraryRows::writeMembers<LineTypeTable>(list, db), library, db);
}

} // namespace Chemistry
