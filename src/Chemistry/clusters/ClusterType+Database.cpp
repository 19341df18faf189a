// Cluster types in the reference database of the chemistry records: the
// look-up behind the cache and storing a type (its rows updated when it has
// any, else a new row). Without an attached database the look-up finds
// nothing and storing writes nothing.
#include "Chemistry/database/ChemistryDatabaseItem.hpp"
#include "Chemistry/clusters/ClusterType.hpp"
#include "Chemistry/tables/ClusterTypeTable.hpp"
#include "Chemistry/tables/LibraryRows.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

std::optional<ClusterType> ClusterType::databaseClusterType(const Support::UUID& uuid) {
    const auto database = referenceDatabase();
    if (!database) return std::nullopt;
    return database->query<ClusterTypeTable>(std::optional(uuid));
}

void ClusterType::storeInDatabase(const ClusterType& type) {
    const auto database = referenceDatabase();
    if (!database) return;
    database->perform([&](SQLite::Database& db) { LibraryRows::writeMember<ClusterTypeTable>(type, db); });
}

} // namespace Chemistry
