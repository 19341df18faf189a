// The process-wide caches of line types (those fetched by identifier and
// those handed out from a library), the sum formula they match molecules by,
// and the cluster type of a line type's cluster ion.
#include <shared_mutex>
#include <unordered_map>

#include "Chemistry/clusters/ClusterType.hpp"
#include "Chemistry/lines/LineType.hpp"

namespace Chemistry {

namespace {

using LineTypeMap = std::unordered_map<Support::UUID, LineType>;

Support::Synchronized<LineTypeMap, std::shared_mutex>& preloaded() {
    static Support::Synchronized<LineTypeMap, std::shared_mutex> shared;
    return shared;
}

Support::Synchronized<LineTypeMap, std::shared_mutex>& handedOut() {
    static Support::Synchronized<LineTypeMap, std::shared_mutex> shared;
    return shared;
}


} // namespace

std::optional<LineType> LineType::lineType(const Support::UUID& uuid) {
    auto hit = std::as_const(preloaded()).withLock([&](const LineTypeMap& map) -> std::optional<LineType> {
        const auto found = map.find(uuid);
        if (found == map.end()) return std::nullopt;
        return found->second;
    });
    if (hit) return hit;
    auto stored = databaseLineType(uuid);
    if (stored) preloaded().withLock([&](LineTypeMap& map) { map.insert_or_assign(uuid, *stored); });
    return stored;
}

std::optional<LineType> LineType::preloadedLineType(const Molecule& molecule, Support::IonType ionType,
                                                    bool anyIonType) {
    const std::string key = LineType::sumFormula(molecule);
    const LineTypeMap map = preloaded().read();
    for (const auto& [id, t] : map)
        if ((anyIonType || t.ionType == ionType) && LineType::sumFormula(t.molecule) == key) return t;
    for (const auto& [id, t] : map) {
        if (!(anyIonType || t.ionType == ionType) || !t.alternatives) continue;
        for (const auto& alternative : *t.alternatives)
            if (LineType::sumFormula(alternative) == key) return t;
    }
    return std::nullopt;
}

void LineType::resetPreloadedLineTypes() { preloaded().write({}); }

void LineType::save() const {
    storeInReferenceDatabase();
    preloaded().withLock([&](LineTypeMap& map) { map.insert_or_assign(uuid, *this); });
}

LineType LineType::libraryLineType(const LineType& lineType, const std::string& libraryName,
                                   const std::string& libraryIdentifier) {
    LineType stamped = lineType;
    stamped.info = LineTypeInfo::inCatalog(libraryName, libraryIdentifier);
    handedOut().withLock([&](LineTypeMap& map) { map.insert_or_assign(stamped.uuid, stamped); });
    return stamped;
}

std::optional<LineType> LineType::libraryLineTypeNamed(const Support::UUID& uuid) {
    return std::as_const(handedOut()).withLock([&](const LineTypeMap& map) -> std::optional<LineType> {
        const auto found = map.find(uuid);
        if (found == map.end()) return std::nullopt;
        return found->second;
    });
}

std::string LineType::sumFormula(const Molecule& molecule) {
    return Molecule(std::nullopt, Atom::mergedAtoms(molecule.atoms), 1.0, 1, "").formulaString();
}

std::optional<std::string> LineType::clusterTypeName() const {
    if (!clusterIon) return std::nullopt;
    const auto type = clusterIon->clusterType();
    return type ? std::optional(type->name) : std::nullopt;
}

Color LineType::clusterTypeColor() const {
    const auto type = clusterIon ? clusterIon->clusterType() : std::nullopt;
    return type ? type->color : Color::label();
}

} // namespace Chemistry
