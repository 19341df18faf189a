/*
 * Creates, copies and searches cluster catalogs. A new catalog becomes the built-in one through
 * loadDefault(), which resolves fixed UUIDs by way of the cluster type look-up, and
 * defaultLibrary() shares one such object across the process. The items sit behind a lock and
 * catalogItems() returns a copy, so the name index and the formula search each work on a snapshot.
 */
#include "Chemistry/clusters/ClusterTypeLibrary.hpp"

#include <algorithm>

namespace Chemistry {

const Support::UUID& ClusterTypeLibrary::defaultUUID() {
    static const Support::UUID id = *Support::UUID::parse("655D685C-7E66-44AB-869C-E7E97A83E471");
    return id;
}

std::shared_ptr<ClusterTypeLibrary> ClusterTypeLibrary::defaultLibrary() {
    // The initialiser runs once, so the shared catalog holds the types that could be found at the
    // first call; the reference database should be attached before then.
    static const std::shared_ptr<ClusterTypeLibrary> shared = [] {
        auto made = std::make_shared<ClusterTypeLibrary>();
        made->loadDefault();
        return made;
    }();
    return shared;
}

ClusterTypeLibrary::ClusterTypeLibrary() {
    setName("New Catalog");
    setVersion(formatVersion);
}

std::shared_ptr<ClusterTypeLibrary> ClusterTypeLibrary::copying(const ClusterTypeLibrary& other, bool keepUUID) {
    auto made = std::make_shared<ClusterTypeLibrary>();
    made->copyFrom(other);
    // The new UUID has to come after the copy, which brings the other catalog's properties along.
    if (!keepUUID) made->renewUUID();
    return made;
}

void ClusterTypeLibrary::copyFrom(const ClusterTypeLibrary& other) {
    if (this == &other) return;
    copyCatalogProperties(other);
    setCatalogItems(other.catalogItems());
}

std::span<const CatalogField<ClusterTypeLibrary>> ClusterTypeLibrary::codingFields() {
    using F = CatalogField<ClusterTypeLibrary>;
    using H = HeaderKey;
    // Static storage keeps the returned span valid after the function ends.
    static constexpr F fields[]{
        F::header(H::uuid),        F::header(H::createdOn),     F::required(H::name),     F::required(H::identifier),
        F::required(H::version),   F::header(H::revision),      F::header(H::lastSaved),  F::header(H::lastRevisedBy),
        F::header(H::nameIDL),     F::header(H::privateAccess),
        F::own<&ClusterTypeLibrary::catalogItems, &ClusterTypeLibrary::setCatalogItems>("catalogItems"),
        F::header(H::isDefault),
    };
    return fields;
}

void ClusterTypeLibrary::loadDefault() {
    std::vector<ClusterType> found;
    for (const auto& id : ClusterType::builtInUUIDs()) {
        // The try block sits inside the loop so that one failing look-up costs only its own type.
        // A type that is merely not found is left out without a log entry.
        try {
            if (auto type = ClusterType::clusterType(id)) found.push_back(std::move(*type));
        } catch (const std::exception& error) {
            CatalogFiles::catalogLog()->error("ClusterTypeLibrary.loadDefault().216 Failed to load default types from "
                                              "data base: {}",
                                              error.what());
        }
    }
    setCatalogItems(std::move(found));
    setUUID(defaultUUID());
    setName(std::string(defaultName));
    // The identifier is new on each load while the UUID is fixed, so the default catalog is
    // recognised by its UUID.
    setIdentifier(CatalogFiles::newIdentifier());
    setVersion(formatVersion);
}

std::map<std::string, int64_t> ClusterTypeLibrary::nameIndexDictionary() const {
    std::map<std::string, int64_t> index{{"Unknown", 0}};
    const auto items = catalogItems();
    // Items named A, B, A give Unknown 0, A 3, B 2. An item itself named "Unknown" replaces the 0.
    for (size_t i = 0; i < items.size(); ++i) index[items[i].name] = int64_t(i) + 1;
    return index;
}

std::optional<ClusterType> ClusterTypeLibrary::clusterType(const LineType& cluster, const LineType& ion,
                                                           const std::optional<LineType>& molecule) const {
    // Formulas are compared, not UUIDs, so line types with different UUIDs but equal formulas
    // match. Note that molecule and ion change places between the two overloads.
    return clusterType(cluster.formula(), molecule ? std::optional(molecule->formula()) : std::nullopt, ion.formula());
}

std::optional<ClusterType> ClusterTypeLibrary::clusterType(const std::string& clusterFormula,
                                                           const std::optional<std::string>& moleculeFormula,
                                                           const std::string& ionFormula) const {
    for (const auto& item : catalogItems()) {
        if (item.cluster().formula() != clusterFormula) continue;
        const auto bound = item.molecule();
        // Both sides must have a molecule or both lack one. An item whose molecule cannot be
        // looked up counts as having none.
        if (bound.has_value() != moleculeFormula.has_value()) continue;
        if (bound && bound->formula() != *moleculeFormula) continue;
        if (item.ion().formula() != ionFormula) continue;
        return item;
    }
    return std::nullopt;
}

} // namespace Chemistry
