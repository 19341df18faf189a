// The process-wide caches of line types (those fetched by identifier and
// those handed out from a library), the sum formula they match molecules by,
// and the cluster type of a line type's cluster ion.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <shared_mutex>
#include <unordered_map>

#include "Chemistry/clusters/ClusterType.hpp"
#include "Chemistry/lines/LineType.hpp"

namespace Chemistry {

namespace {

using LineTypeMap = std::unordered_map<Support::UUID, LineType>;
// Identifiers are random bytes already: two words of them make the hash.
struct IdentifierHash {
    // Copies the first 16 identifier bytes into two words, as memcpy has no alignment demands. The
    // multiplier is odd, so multiplying modulo 2^64 maps different high words to different
    // products before they are mixed with the low word.
    size_t operator()(const Support::UUID& id) const noexcept {
        const auto& bytes = id.bytes();
        uint64_t low = 0, high = 0;
        std::memcpy(&low, bytes.data(), sizeof low);
        std::memcpy(&high, bytes.data() + sizeof low, sizeof high);
        return size_t(low ^ (high * 0x9E3779B97F4A7C15ull));
    }
};

// Cached line types are shared, never changed in place: a new version replaces the old.
using SharedLineTypeMap = std::unordered_map<Support::UUID, std::shared_ptr<const LineType>, IdentifierHash>;

// A function-local static is built on first use, even when that use comes from the initialiser of
// another static object.
Support::Synchronized<SharedLineTypeMap, std::shared_mutex>& preloaded() {
    static Support::Synchronized<SharedLineTypeMap, std::shared_mutex> shared;
    return shared;
}

// Counts changes of the preloaded cache only. Each writer raises it after the map has changed, so
// whoever sees the new number also finds the new content.
std::atomic<uint64_t>& revision() {
    static std::atomic<uint64_t> shared{0};
    return shared;
}

// Kept apart from the preloaded cache: line types stamped by a library land here, and neither
// resetPreloadedLineTypes nor the revision concerns them.
Support::Synchronized<LineTypeMap, std::shared_mutex>& handedOut() {
    static Support::Synchronized<LineTypeMap, std::shared_mutex> shared;
    return shared;
}


} // namespace

// The lock is released between the look-up and the insertion, so a slow database read does not
// hold up other readers. Two threads that miss together may both fetch; the later insertion
// replaces the earlier, while pointers already returned stay valid.
std::shared_ptr<const LineType> LineType::sharedLineType(const Support::UUID& uuid) {
    auto hit = std::as_const(preloaded()).withLock([&](const SharedLineTypeMap& map) -> std::shared_ptr<const LineType> {
        const auto found = map.find(uuid);
        return found == map.end() ? nullptr : found->second;
    });
    if (hit) return hit;
    auto stored = databaseLineType(uuid);
    // A miss is not remembered, so an unknown identifier asks the database again on the next call.
    if (!stored) return nullptr;
    auto shared = std::make_shared<const LineType>(std::move(*stored));
    preloaded().withLock([&](SharedLineTypeMap& map) { map.insert_or_assign(uuid, shared); });
    ++revision();
    return shared;
}

std::optional<LineType> LineType::lineType(const Support::UUID& uuid) {
    const auto shared = sharedLineType(uuid);
    if (!shared) return std::nullopt;
    return *shared;
}

// Compares sum formulas, so the order and grouping of atoms do not matter beyond what the merge
// leaves. If several cached line types fit, the map's unspecified order decides which one is
// returned.
std::optional<LineType> LineType::preloadedLineType(const Molecule& molecule, Support::IonType ionType,
                                                    bool anyIonType) {
    const std::string key = LineType::sumFormula(molecule);
    // Works on a local copy of the map, so no lock is held while formulas are built. Only pointers
    // are copied, and they keep their line types alive if the cache is reset meanwhile.
    const SharedLineTypeMap map = preloaded().read();
    for (const auto& [id, t] : map)
        if ((anyIonType || t->ionType == ionType) && LineType::sumFormula(t->molecule) == key) return *t;
    // A second pass, so that a line type whose own molecule fits wins over one that merely lists
    // it as an alternative.
    for (const auto& [id, t] : map) {
        if (!(anyIonType || t->ionType == ionType) || !t->alternatives) continue;
        for (const auto& alternative : *t->alternatives)
            if (LineType::sumFormula(alternative) == key) return *t;
    }
    return std::nullopt;
}

void LineType::resetPreloadedLineTypes() {
    preloaded().write({});
    ++revision();
}

uint64_t LineType::cachedLineTypesRevision() { return revision().load(); }

// The database comes first: if storing throws, cache and revision stay as they were. The cached
// object is a separate copy, so later changes to this line type do not reach it until it is saved
// again.
void LineType::save() const {
    storeInReferenceDatabase();
    auto shared = std::make_shared<const LineType>(*this);
    preloaded().withLock([&](SharedLineTypeMap& map) { map.insert_or_assign(uuid, std::move(shared)); });
    ++revision();
}

LineType LineType::libraryLineType(const LineType& lineType, const std::string& libraryName,
                                   const std::string& libraryIdentifier) {
    LineType stamped = lineType;
    stamped.info = LineTypeInfo::inCatalog(libraryName, libraryIdentifier);
    // One entry per uuid: taking the same line type from a second library replaces the stamp of
    // the first.
    handedOut().withLock([&](LineTypeMap& map) { map.insert_or_assign(stamped.uuid, stamped); });
    return stamped;
}

std::optional<LineType> LineType::libraryLineTypeNamed(const Support::UUID& uuid) {
    return std::as_const(handedOut()).withLock([&](const LineTypeMap& map) -> std::optional<LineType> {
        const auto found = map.find(uuid);
        if (found == map.end()) return std::nullopt;
        // The copy is made while the lock is held, since the entry may be replaced as soon as it
        // is released.
        return found->second;
    });
}

// Merging the atoms first gives differently arranged molecules a comparable text. The temporary
// molecule exists only to format that text, and the one passed in is not altered.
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
