/*
 * Finds composition types by UUID, supplies the built-in ones and serialises them. Two
 * process-wide maps, each with its own lock, hold the shared state: a cache that compositionType()
 * fills from the reference database, and a separate set of preloaded types that only preload() and
 * preloaded() touch. The built-in types are statics of their own functions and enter neither map
 * here.
 */
#include "Chemistry/clusters/CompositionType.hpp"

#include <shared_mutex>
#include <unordered_map>

#include "Support/core/concurrency/Synchronized.hpp"

namespace Chemistry {

namespace {

using SharedMap = Support::Synchronized<std::unordered_map<Support::UUID, CompositionType>, std::shared_mutex>;

SharedMap& lookupCache() {
    static SharedMap shared;
    return shared;
}

SharedMap& preloadedTypes() {
    static SharedMap shared;
    return shared;
}

std::optional<CompositionType> cached(const SharedMap& map, const Support::UUID& uuid) {
    // Returns a copy made under the lock, so the result outlives a later replacement or reset of
    // the map.
    return map.withLock([&](const auto& entries) -> std::optional<CompositionType> {
        const auto found = entries.find(uuid);
        if (found == entries.end()) return std::nullopt;
        return found->second;
    });
}

// The number serves as both typeId and mainTypeID while subTypeID is 1: "ICE TYPE 2" gets 2, 2 and
// 1. The UUID text is dereferenced unchecked after parsing and must be well formed.
CompositionType builtIn(std::string_view name, std::string_view uuid, int64_t number, Color::SystemColor color) {
    CompositionType t;
    t.uuid = *Support::UUID::parse(uuid);
    t.name = name;
    t.typeId = number;
    t.mainTypeID = number;
    t.subTypeID = 1;
    t.color = color;
    return t;
}

} // namespace

// Each use defines one static member function with its own constant, built on the first call and
// valid for the rest of the process. The colour is passed as a bare enumerator name: systemBlue
// becomes Color::SystemColor::systemBlue. A further type also needs its declaration in the class.
#define CHEMISTRY_BUILT_IN_COMPOSITION(function, name, uuid, number, color)                                            \
    const CompositionType& CompositionType::function() {                                                               \
        static const CompositionType t = builtIn(name, uuid, number, Color::SystemColor::color);                       \
        return t;                                                                                                      \
    }
// The numbers run on from 1 to 9 across the groups, so the first silicate type is 4, not 1. The
// last four share cyan, so the colour does not identify a type.
CHEMISTRY_BUILT_IN_COMPOSITION(iceType1, "ICE TYPE 1", "55D06EC0-F369-414D-B7F7-1C0719EEAA25", 1, systemBlue)
CHEMISTRY_BUILT_IN_COMPOSITION(iceType2, "ICE TYPE 2", "9ACBB331-1E4D-4B77-86E7-D13EFCD8E87D", 2, systemRed)
CHEMISTRY_BUILT_IN_COMPOSITION(iceType3, "ICE TYPE 3", "1D2C01F7-8A42-449D-97DE-D06EDA566D44", 3, systemOrange)
CHEMISTRY_BUILT_IN_COMPOSITION(silicateType1, "SILICATE TYPE 1", "60701642-24A1-4048-832D-FB5D093A6C46", 4, systemYellow)
CHEMISTRY_BUILT_IN_COMPOSITION(silicateType2, "SILICATE TYPE 2", "F1E9832F-7DCA-472E-BE1F-82260E799CDA", 5, systemPurple)
CHEMISTRY_BUILT_IN_COMPOSITION(silicateType3, "SILICATE TYPE 3", "25F2F3E5-B0CF-4BBB-9299-53E065B8382C", 6, cyan)
CHEMISTRY_BUILT_IN_COMPOSITION(type4, "TYPE 4", "1608CD6C-3107-4FFE-9216-46CC4CDBCFAC", 7, cyan)
CHEMISTRY_BUILT_IN_COMPOSITION(type5, "TYPE 5", "03BA30EE-2CEF-43D6-8848-10A9610A5793", 8, cyan)
CHEMISTRY_BUILT_IN_COMPOSITION(type6, "TYPE 6", "289D2044-5A4C-4B75-9560-D23D42DFD0F5", 9, cyan)
#undef CHEMISTRY_BUILT_IN_COMPOSITION

void CompositionType::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("uuid", uuid);
    c.encode("name", name);
    // The key "id" holds typeId; the separate dbID has a key of its own and may be null.
    c.encode("id", typeId);
    c.encodeOrNil("dbID", dbID);
    c.encode("mainTypeID", mainTypeID);
    c.encode("subTypeID", subTypeID);
    c.encode("typeDescription", typeDescription);
    c.encode("density", density);
    c.encodeOrNil("idlColorTable", idlColorTable);
    c.encodeOrNil("idlColor", idlColor);
    c.encode("color", color);
    c.encode("privateAccess", privateAccess);
    c.encode("isDefault", isDefault);
}

CompositionType CompositionType::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    CompositionType t;
    // Without a stored UUID each decoding makes a fresh one, so reading the same data twice gives
    // two types that differ in UUID.
    t.uuid = c.decodeIfPresent<Support::UUID>("uuid").value_or(Support::UUID());
    t.name = c.decode<std::string>("name");
    t.typeId = c.decode<int64_t>("id");
    t.dbID = c.decodeIfPresent<int64_t>("dbID");
    t.mainTypeID = c.decode<int64_t>("mainTypeID");
    t.subTypeID = c.decode<int64_t>("subTypeID");
    t.typeDescription = c.decode<std::string>("typeDescription");
    t.density = c.decode<float>("density");
    t.idlColorTable = c.decodeIfPresent<int64_t>("idlColorTable");
    t.idlColor = c.decodeIfPresent<int64_t>("idlColor");
    t.color = c.decode<Color>("color");
    t.privateAccess = c.decodeIfPresent<bool>("privateAccess").value_or(false);
    t.isDefault = c.decodeIfPresent<bool>("isDefault").value_or(false);
    return t;
}

std::optional<CompositionType> CompositionType::compositionType(const Support::UUID& uuid) {
    if (auto hit = cached(lookupCache(), uuid)) return hit;
    // Reached only on a cache miss. A UUID that the database lacks is not remembered, so asking
    // again repeats the query.
    auto stored = databaseCompositionType(uuid);
    if (stored) addToCache(*stored);
    return stored;
}

std::optional<CompositionType> CompositionType::compositionTypeOrDefault(const std::optional<Support::UUID>& uuid) {
    // Null comes back only when no UUID was given; an unknown UUID gives a default type instead.
    if (!uuid) return std::nullopt;
    return compositionType(*uuid).value_or(CompositionType());
}

void CompositionType::addToCache(const CompositionType& type) {
    // Replaces an entry with the same UUID, so a type cached again after a change is the one found
    // next.
    lookupCache().withLock([&](auto& map) { map.insert_or_assign(type.uuid, type); });
}

// Leaves the preloaded types alone. The next compositionType() call for a UUID goes to the
// database again, so a type that was only cached and never stored is gone.
void CompositionType::resetCache() { lookupCache().write({}); }

// Kept apart from the look-up cache: compositionType() does not see these entries, and
// resetCache() does not remove them. Preloading the same UUID again replaces the earlier type.
void CompositionType::preload(const CompositionType& type) {
    preloadedTypes().withLock([&](auto& map) { map.insert_or_assign(type.uuid, type); });
}

std::optional<CompositionType> CompositionType::preloaded(const Support::UUID& uuid) {
    return cached(preloadedTypes(), uuid);
}

} // namespace Chemistry
