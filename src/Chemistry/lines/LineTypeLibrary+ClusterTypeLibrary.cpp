// The link of a line catalog to the cluster catalog its line types refer to.
#include "Chemistry/clusters/ClusterTypeLibrary.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"

namespace Chemistry {

// Sets up the cluster catalog that a line catalog's line types refer to, either by name or by the
// UUID already stored, and copies the loaded catalog's describing values into this object. The
// default catalog is made empty and in memory, with no load.
void LineTypeLibrary::loadClusterTypeLibrary(const std::string& name) {
    if (name == ClusterTypeLibrary::defaultName) {
        setClusterTypeLibrary(std::make_shared<ClusterTypeLibrary>());
        setClusterCatalogName(name);
        setClusterCatalogUUID(ClusterTypeLibrary::defaultUUID());
        return;
    }
    // Cleared before the load, so that a failing load leaves no cluster catalog rather than the
    // earlier one.
    setClusterTypeLibrary(nullptr);
    auto loaded = std::make_shared<ClusterTypeLibrary>();
    ClusterTypeLibrary::Operations::loadArchive(*loaded, name, std::nullopt);
    CatalogFiles::catalogLog()->info(" Loaded cluster library {} ({})", name, identifier());
    setClusterCatalogName(loaded->name());
    setClusterCatalogNameIDL(loaded->nameIDL());
    setClusterCatalogIdentifier(loaded->identifier());
    setClusterCatalogRevision(loaded->revision());
    setClusterTypeLibrary(loaded);
    setClusterCatalogUUID(loaded->uuid());
}

void LineTypeLibrary::linkClusterTypeLibrary(bool archive) {
    const auto linked = clusterCatalogUUID();
    if (linked && *linked == ClusterTypeLibrary::defaultUUID()) {
        setClusterCatalogUUID(linked);
        setClusterTypeLibrary(std::make_shared<ClusterTypeLibrary>());
        return;
    }
    auto loaded = std::make_shared<ClusterTypeLibrary>();
    // Loaded into a local object first: if this throws, none of the setters below has run and the
    // line catalog keeps its former link.
    loaded->load(linked, archive);
    setClusterCatalogName(loaded->name());
    setClusterCatalogNameIDL(loaded->nameIDL());
    setClusterCatalogIdentifier(loaded->identifier());
    setClusterCatalogRevision(loaded->revision());
    setClusterTypeLibrary(loaded);
}

} // namespace Chemistry
