/*
 * Builds, compares and serialises cluster types and resolves their parts. A cluster type holds its
 * line types as UUIDs alone, so ion(), cluster() and molecule() look them up on each call, and
 * mass() and description() build on those three. Two process-wide maps, each behind its own lock,
 * hold the shared state: one caches cluster types in front of the reference database, the other
 * keeps the line types registered from catalogs.
 */
#include "Chemistry/clusters/ClusterType.hpp"

#include <shared_mutex>
#include <unordered_map>

#include "Chemistry/catalogs/ChemistryInfo.hpp"

namespace Chemistry {

namespace {

template <typename Value>
using SharedMap = Support::Synchronized<std::unordered_map<Support::UUID, Value>, std::shared_mutex>;

// A static inside the function is built on first use, so code that runs during the start-up of
// other files can already call it.
SharedMap<ClusterType>& lookupCache() {
    static SharedMap<ClusterType> shared;
    return shared;
}

SharedMap<LineType>& referencedLineTypes() {
    static SharedMap<LineType> shared;
    return shared;
}

template <typename Value>
std::optional<Value> cached(const SharedMap<Value>& map, const Support::UUID& uuid) {
    // The entry is copied out while the lock is held; a reference or iterator could dangle once
    // another thread replaces or clears the map.
    return map.withLock([&](const auto& entries) -> std::optional<Value> {
        const auto found = entries.find(uuid);
        if (found == entries.end()) return std::nullopt;
        return found->second;
    });
}

// A line-type look-up that fails counts as not found.
std::optional<LineType> lookedUp(const Support::UUID& uuid) {
    try {
        return LineType::lineType(uuid);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

ClusterType ClusterType::fromLineTypes(std::string name, const LineType& cluster,
                                       const std::optional<LineType>& molecule, const LineType& ion, std::string group,
                                       Color color, std::optional<Support::UUID> uuid, int64_t clusterId,
                                       bool privateAccess, bool isDefault) {
    ClusterType t;
    // Without a given UUID the fresh one from the default construction stays. createdOn is not set
    // here and remains empty.
    if (uuid) t.uuid = *uuid;
    t.name = std::move(name);
    t.clusterUUID = cluster.uuid;
    if (molecule) t.moleculeUUID = molecule->uuid;
    t.ionUUID = ion.uuid;
    t.group = std::move(group);
    t.color = color;
    t.clusterId = clusterId;
    t.privateAccess = privateAccess;
    t.isDefault = isDefault;
    return t;
}

const std::vector<Support::UUID>& ClusterType::builtInUUIDs() {
    // Each parse result is dereferenced unchecked, so every literal in this list has to be a
    // well-formed UUID.
    static const std::vector<Support::UUID> ids{*Support::UUID::parse("E88DB8F8-84A8-4C76-9659-E2707BF1B807"),
                                                *Support::UUID::parse("1281DC86-2195-43D7-B1B8-2CEBA385D6E9"),
                                                *Support::UUID::parse("982ACA56-F890-47E4-93A5-50496EEE6A22")};
    return ids;
}

// The fallback covers both an unknown UUID and a look-up that throws, so callers get a usable line
// type either way. ionUUID itself stays unchanged.
LineType ClusterType::ion() const { return lookedUp(ionUUID).value_or(LineType::hydrogenCation()); }

LineType ClusterType::cluster() const { return lookedUp(clusterUUID).value_or(LineType::water()); }

std::optional<LineType> ClusterType::molecule() const {
    if (!moleculeUUID) return std::nullopt;
    // An unknown molecule gives the same empty result as no molecule; only moleculeUUID tells the
    // two apart.
    return lookedUp(*moleculeUUID);
}

void ClusterType::setMolecule(const std::optional<LineType>& lineType) {
    moleculeUUID = lineType ? std::optional(lineType->uuid) : std::nullopt;
}

// Makes up to three line-type look-ups, so one operator< call can make six, which counts when
// sorting long lists. A molecule that is absent or not found adds 0.
double ClusterType::mass() const {
    const auto bound = molecule();
    return (bound ? bound->mass : 0.0) + ion().mass + cluster().mass;
}

std::string ClusterType::description() const {
    const auto bound = molecule();
    return "molecule: " + (bound ? bound->formula() : std::string()) + " ion: " + ion().formula() + " name: " + name;
}

bool operator==(const ClusterType& a, const ClusterType& b) {
    // A shared UUID settles equality even if the contents differ. With different UUIDs the group,
    // colour and clusterId play no part.
    if (a.uuid == b.uuid) return true;
    return a.moleculeUUID == b.moleculeUUID && a.ionUUID == b.ionUUID && a.clusterUUID == b.clusterUUID &&
           a.name == b.name;
}

void ClusterType::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("id", clusterId);
    c.encode("ionUUID", ionUUID);
    c.encodeOrNil("moleculeUUID", moleculeUUID);
    c.encode("clusterUUID", clusterUUID);
    c.encode("group", group);
    c.encode("name", name);
    c.encode("color", color);
    c.encode("uuid", uuid);
    c.encode("createdOn", createdOn);
    c.encode("privateAccess", privateAccess);
    c.encode("isDefault", isDefault);
}

ClusterType ClusterType::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    ClusterType t;
    // Read before clusterUUID, whose fallback below uses the molecule's UUID.
    t.moleculeUUID = c.decodeIfPresent<Support::UUID>("moleculeUUID");
    t.uuid = c.decodeIfPresent<Support::UUID>("uuid").value_or(Support::UUID());
    t.clusterId = c.decode<int64_t>("id");
    t.ionUUID = c.decodeIfPresent<Support::UUID>("ionUUID").value_or(Support::UUID());
    t.clusterUUID = c.decodeIfPresent<Support::UUID>("clusterUUID")
                        .value_or(t.moleculeUUID.value_or(RecordDefaults::waterLineTypeUUID()));
    t.group = c.decode<std::string>("group");
    t.name = c.decode<std::string>("name");
    t.color = c.decode<Color>("color");
    t.createdOn = c.decodeIfPresent<std::string>("createdOn").value_or(ChemistryInfo::id());
    t.privateAccess = c.decodeIfPresent<bool>("privateAccess").value_or(false);
    t.isDefault = c.decodeIfPresent<bool>("isDefault").value_or(false);
    return t;
}

std::optional<ClusterType> ClusterType::clusterType(const std::optional<Support::UUID>& uuid) {
    if (!uuid) return std::nullopt;
    if (auto hit = cached(lookupCache(), *uuid)) return hit;
    // The cache lock is not held during the query, so two threads missing the same UUID may both
    // read the database; the later result simply replaces the earlier entry.
    auto stored = databaseClusterType(*uuid);
    addToCache(stored);
    return stored;
}

ClusterType ClusterType::clusterTypeOrDefault(const std::optional<Support::UUID>& uuid) {
    return clusterType(uuid).value_or(ClusterType());
}

void ClusterType::store(const ClusterType& type) {
    // The database comes first: if writing throws, the cache is not reached and does not show a
    // type that was never stored.
    storeInDatabase(type);
    addToCache(type);
}

void ClusterType::addToCache(const std::optional<ClusterType>& type) {
    if (type) lookupCache().withLock([&](auto& map) { map.insert_or_assign(type->uuid, *type); });
}

// Empties the cluster type cache only; the registered line types stay.
void ClusterType::resetCache() { lookupCache().write({}); }

void ClusterType::registerLineType(LineType& lineType, const std::string& catalogName,
                                   const std::string& catalogIdentifier) {
    // Stamped before the map takes its copy, so that the remembered line type carries the catalog
    // too. The caller's object is changed as well.
    lineType.info = LineTypeInfo::inCatalog(catalogName, catalogIdentifier);
    referencedLineTypes().withLock([&](auto& map) { map.insert_or_assign(lineType.uuid, lineType); });
}

std::optional<LineType> ClusterType::referencedLineType(const Support::UUID& uuid) {
    return cached(referencedLineTypes(), uuid);
}

} // namespace Chemistry
