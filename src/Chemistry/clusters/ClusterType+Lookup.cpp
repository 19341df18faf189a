/*
 * Finds cluster types by their line types directly in the reference database, with null given
 * before any query when no database is attached.
 */
#include "Chemistry/clusters/ClusterType.hpp"
#include "Chemistry/database/ReferenceDatabase+ClusterTypes.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

std::optional<std::vector<ClusterType>> ClusterType::clusterTypes(const Support::UUID& ion,
                                                                  const Support::UUID& cluster,
                                                                  const std::optional<Support::UUID>& molecule) {
    const auto database = referenceDatabase();
    if (!database) return std::nullopt;
    // The namespace is spelled out because the bare name would find this member function instead
    // of the free function.
    return Chemistry::clusterTypes(*database, ion, cluster, molecule);
}

} // namespace Chemistry
