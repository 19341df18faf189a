/*
 * Supplies what sets the line type library table apart from the shared LibraryTable template: its
 * layout, six extra columns and column adders. The template appends ownValues to the shared values
 * on insert and update, and calls readOwn once the shared properties are set.
 */
#include "Chemistry/tables/LineTypeLibraryTable.hpp"

#include "Chemistry/clusters/ClusterTypeLibrary.hpp"
#include "Chemistry/tables/LineTypeLibraryTableColumns.hpp"

namespace Chemistry {

using namespace ChemistryTable;
using namespace LineTypeLibraryColumns;

const LibraryRows::Layout& LineTypeLibraryRows::layout() {
    // Name, identifier and key columns keep Layout's defaults. Because the stamp column is not
    // "lastSaved", the template's reader does not set the last-saved date.
    static const LibraryRows::Layout value{table, columns, names, "idlLibraryName", "lineTypes", "updatedAt"};
    return value;
}

std::vector<std::pair<std::string_view, Bound>> LineTypeLibraryRows::ownValues(const Library& l) {
    return {{"catalogIsotopes", l.catalogIsotopes()},
            {"clusterCatalogUUID", Bound(uuidText(l.clusterCatalogUUID()))},
            {"clusterCatalogName", l.clusterCatalogName()},
            {"clusterCatalogNameIDL", Bound(l.clusterCatalogNameIDL())},
            {"clusterCatalogIdentifier", l.clusterCatalogIdentifier()},
            {"clusterCatalogRevision", l.clusterCatalogRevision()}};
}

// An absent or unreadable cluster catalog UUID reads as the default catalog's.
void LineTypeLibraryRows::readOwn(const RowReader& row, Library& l) {
    l.setCatalogIsotopes(row.boolean(catalogIsotopes));
    const auto cluster = row.optionalText(clusterCatalogUUID);
    const auto clusterUUID = cluster ? Support::UUID::parse(*cluster) : std::nullopt;
    // Only the UUID falls back; the cluster catalog's name, identifier and revision still come
    // from the row.
    l.setClusterCatalogUUID(clusterUUID.value_or(ClusterTypeLibrary::defaultUUID()));
    l.setClusterCatalogName(row.text(clusterCatalogName));
    l.setClusterCatalogNameIDL(row.optionalText(clusterCatalogNameIDL));
    l.setClusterCatalogIdentifier(row.text(clusterCatalogIdentifier));
    l.setClusterCatalogRevision(row.integer(clusterCatalogRevision));
}

std::vector<std::string> LineTypeLibraryTable::addMissingColumns(SQLite::Database& db) {
    std::vector<std::string> added;
    if (addIsDefaultColumn(db)) added.emplace_back("isDefault");
    if (addPrivateAccessColumn(db)) added.emplace_back("privateAccess");
    // Added without a default, unlike the two flags, so readOwn handles rows that have no value.
    if (addClusterCatalogUUIDColumn(db)) added.emplace_back("clusterCatalogUUID");
    return added;
}

void LineTypeLibraryTable::writeMembers(const std::vector<LineType>& list, const Support::UUID& library,
                                        SQLite::Database& db) {
    // Opens no savepoint itself, so a caller needing all or nothing must hold one.
    LibraryRows::setInsertedMembers(LineTypeLibraryRows::layout(), LibraryRows::writeMembers<LineTypeTable>(list, db), library, db);
}

} // namespace Chemistry
