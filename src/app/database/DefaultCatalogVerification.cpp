/*
 * Merges the default catalogs of a downloaded file into the user's database in two independent
 * passes, one for line catalogs and one for cluster catalogs. Each pass opens the file itself,
 * walks its default catalogs, settles their items one by one and then compares the catalog row by
 * revision. The cluster pass also carries over the line types its cluster types name, through
 * ensureLineType(). Sets of identifiers, local to a pass, keep an item shared by several catalogs
 * from being processed twice. These functions open no transaction around a pass, so a caller that
 * wants all or nothing has to provide one.
 */
#include "app/database/DefaultCatalogVerification.hpp"

#include "Chemistry/tables/ClusterTypeLibraryTable.hpp"
#include "Chemistry/tables/ClusterTypeTable.hpp"
#include "Chemistry/tables/LineTypeLibraryTable.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/database/DownloadedDatabase.hpp"

namespace Corvale::DefaultCatalogVerification {
namespace {

using Chemistry::ClusterTypeLibraryTable;
using Chemistry::ClusterTypeTable;
using Chemistry::LineTypeLibraryTable;
using Chemistry::LineTypeTable;

constexpr auto log = Support::namedLogger<"AppDatabase">;

} // namespace

void verifyDefaultLineCatalogs(SQLite::Database& user, const std::string& sourcePath) {
    const auto source = openDownloadedDatabase(sourcePath);
    // Shared by all catalogs of this pass: a line type listed in two default catalogs is looked up
    // and written for the first and skipped for the second.
    std::set<Support::UUID> handled;
    for (const auto& record : LineTypeLibraryTable::queryAll(*source)) {
        const auto& catalog = *record.library;
        if (!catalog.isDefault()) continue;
        const std::string name = catalog.name();
        log()->debug("Verify default line catalog {}:", name);
        for (const auto& lineType : catalog.catalogItems()) {
            if (handled.contains(lineType.uuid)) continue;
            // The item comparison does not depend on the catalog's revision, so a line type
            // changed or missing in the user's database is restored even when the catalog row is
            // current.
            const auto stored = LineTypeTable::query(lineType.uuid, user);
            if (!stored) {
                log()->debug("add {} of {} to user dabase", lineType.formula(), name);
                LineTypeTable::insert(lineType, user);
            } else if (*stored == lineType) {
                log()->debug("{} of {} is up to date in user dabase", lineType.formula(), name);
            } else {
                log()->debug("update {} of {} in user dabase", lineType.formula(), name);
                (void)LineTypeTable::update(lineType, user);
            }
            handled.insert(lineType.uuid);
        }
        // The catalog row comes after its items: if an item write throws, the row keeps its old
        // revision. With 3 stored, a downloaded 4 replaces it, while a stored 4 or 5 is left
        // alone.
        const auto stored = LineTypeLibraryTable::query(catalog.uuid(), user);
        if (!stored) {
            log()->debug("insert {} line catalog in user dabase", name);
            LineTypeLibraryTable::insert(catalog, user);
        } else if (stored->library->revision() < catalog.revision()) {
            log()->debug("update {} ({}) line catalog to ({}) in user dabase", name, stored->library->revision(),
                         catalog.revision());
            (void)LineTypeLibraryTable::update(catalog, user);
        } else {
            log()->debug("line catalog {}'s revision {} in user dabase matches the default catalog", name,
                         stored->library->revision());
        }
    }
}

void verifyDefaultClusterCatalogs(SQLite::Database& user, const std::string& sourcePath) {
    // Kept apart from handled, which holds cluster types; a line type named by many cluster types
    // is then compared just once.
    std::set<Support::UUID> handledLineTypes;
    const auto source = openDownloadedDatabase(sourcePath);
    std::set<Support::UUID> handled;
    for (const auto& record : ClusterTypeLibraryTable::queryAll(*source)) {
        const auto& catalog = *record.library;
        if (!catalog.isDefault()) continue;
        const std::string name = catalog.name();
        log()->debug("Verify default cluster catalog {}:", name);
        for (const auto& clusterType : catalog.catalogItems()) {
            if (handled.contains(clusterType.uuid)) continue;
            // Both line types go first, so an error between the writes cannot leave a new cluster
            // type without the line types the download has for it.
            ensureLineType(clusterType.ionUUID, handledLineTypes, *source, user);
            ensureLineType(clusterType.clusterUUID, handledLineTypes, *source, user);
            const auto stored = ClusterTypeTable::query(clusterType.uuid, user);
            if (!stored) {
                log()->debug("add {} cluster type to user dabase", clusterType.name);
                ClusterTypeTable::insert(clusterType, user);
            } else if (*stored == clusterType) {
                log()->debug("{} of cluster catalog {} is up to date in user dabase", clusterType.name, name);
            } else {
                log()->debug("update cluster type {} of {} in user dabase", clusterType.name, name);
                (void)ClusterTypeTable::update(clusterType, user);
            }
            handled.insert(clusterType.uuid);
        }
        const auto stored = ClusterTypeLibraryTable::query(catalog.uuid(), user);
        if (!stored) {
            log()->debug("insert cluster catalog {} in user dabase", name);
            ClusterTypeLibraryTable::insert(catalog, user);
        } else if (stored->library->revision() < catalog.revision()) {
            log()->debug("update cluster catalog {} ({})  to ({}) in user dabase", name, stored->library->revision(),
                         catalog.revision());
            (void)ClusterTypeLibraryTable::update(catalog, user);
        } else {
            log()->debug("cluster catalog {}'s revision {} in user dabase matches the default catalog", name,
                         stored->library->revision());
        }
    }
}

void ensureLineType(const std::optional<Support::UUID>& uuid, std::set<Support::UUID>& handled,
                    SQLite::Database& source, SQLite::Database& target) {
    if (!uuid || handled.contains(*uuid)) return;
    const auto downloaded = LineTypeTable::query(*uuid, source);
    // An identifier absent from the download leaves the user's own row, if there is one,
    // untouched, and the next cluster type naming it repeats the lookup.
    if (!downloaded) return;
    const auto stored = LineTypeTable::query(*uuid, target);
    if (!stored) {
        log()->debug("add {} to user dabase", downloaded->formula());
        LineTypeTable::insert(*downloaded, target);
    } else if (!(*stored == *downloaded)) {
        log()->debug("update {} in user dabase", downloaded->formula());
        (void)LineTypeTable::update(*downloaded, target);
    }
    handled.insert(*uuid);
}

} // namespace Corvale::DefaultCatalogVerification
