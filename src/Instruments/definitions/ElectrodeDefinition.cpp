/*
 * Builds, copies, codes and searches electrode definitions. A definition comes from explicit
 * values, from a catalogue dictionary or from a decoder, and the JSON text functions go through
 * encode and decode, whose keys must therefore agree. The searches scan a list in order and return
 * a pointer into it, or nullptr when nothing matches.
 */
#include "Instruments/definitions/ElectrodeDefinition.hpp"

#include "Instruments/definitions/HashCombine.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

namespace Instruments {

ElectrodeDefinition::ElectrodeDefinition(int64_t id, std::optional<Support::UUID> uuid, int64_t index,
                                         std::string name, std::string shortName, std::string symbol,
                                         std::string unit, ElectrodeType type)
    : id(id), uuid(uuid.value_or(Support::UUID())), index(index), name(std::move(name)),
      shortName(std::move(shortName)), symbol(std::move(symbol)), unit(std::move(unit)), type(type) {}

// Missing or wrongly typed entries do not fail: id becomes 0, texts become "?" and an absent type
// becomes other. The uuid and index are not read from the catalogue and keep their defaults.
ElectrodeDefinition::ElectrodeDefinition(const Catalogue::Dictionary& dictionary)
    : id(Catalogue::integer(dictionary, "id").value_or(0)),
      name(Catalogue::text(dictionary, "name").value_or("?")),
      shortName(Catalogue::text(dictionary, "shortName").value_or("?")),
      symbol(Catalogue::text(dictionary, "symbol").value_or("?")),
      unit(Catalogue::text(dictionary, "unit").value_or("?")),
      type(electrodeType(Catalogue::text(dictionary, "type").value_or(""))) {}

// Delegating copies every field first; the body then replaces only the uuid, so the copy no longer
// shares the original's identity.
ElectrodeDefinition::ElectrodeDefinition(const ElectrodeDefinition& other, bool keepUUID) : ElectrodeDefinition(other) {
    if (!keepUUID) uuid = Support::UUID();
}

std::optional<ElectrodeDefinition> copy(const std::optional<ElectrodeDefinition>& electrode, bool keepUUID) {
    if (!electrode) return std::nullopt;
    return ElectrodeDefinition(*electrode, keepUUID);
}

// The index is not written, so a decoded definition has the default index whatever the original
// held.
void ElectrodeDefinition::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("id", id);
    c.encode("name", name);
    c.encode("shortName", shortName);
    c.encode("symbol", symbol);
    c.encode("unit", unit);
    c.encode("type", type);
    c.encode("uuid", uuid);
}

ElectrodeDefinition ElectrodeDefinition::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    ElectrodeDefinition e;
    c.decode("id", e.id);
    // Text without a uuid is accepted, and the definition then keeps the uuid it was constructed
    // with.
    c.decodeIfPresent("uuid", e.uuid);
    c.decode("name", e.name);
    c.decode("shortName", e.shortName);
    c.decode("symbol", e.symbol);
    c.decode("unit", e.unit);
    c.decode("type", e.type);
    return e;
}

std::optional<std::string> ElectrodeDefinition::jsonString() const {
    Support::JSONEncoder encoder;
    // Must stay the same strategy as in fromJSONString, so that both directions read dates alike.
    encoder.dateEncodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    return encoder.encode(*this);
}

std::optional<ElectrodeDefinition> ElectrodeDefinition::fromJSONString(const std::optional<std::string>& json) {
    if (!json) return std::nullopt;
    Support::JSONDecoder decoder;
    decoder.dateDecodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    return decoder.decode<ElectrodeDefinition>(std::string_view(*json));
}

// With duplicates the earliest entry wins. The pointer is valid only while the vector is neither
// changed in a way that moves its elements nor destroyed.
const ElectrodeDefinition* first(const std::vector<ElectrodeDefinition>& list, const Support::UUID& uuid) {
    for (const auto& e : list)
        if (e.uuid == uuid) return &e;
    return nullptr;
}

bool contains(const std::vector<ElectrodeDefinition>& list, const Support::UUID& uuid) {
    return first(list, uuid) != nullptr;
}

const ElectrodeDefinition* first(const std::vector<ElectrodeDefinition>& list, ElectrodeType type) {
    for (const auto& e : list)
        if (e.type == type) return &e;
    return nullptr;
}

const ElectrodeDefinition* firstWithShortName(const std::vector<ElectrodeDefinition>& list,
                                              std::string_view shortName) {
    for (const auto& e : list)
        if (e.shortName == shortName) return &e;
    return nullptr;
}

} // namespace Instruments

size_t std::hash<Instruments::ElectrodeDefinition>::operator()(const Instruments::ElectrodeDefinition& e) const noexcept {
    size_t seed = 0;
    // The uuid and index are left out, so copies that differ only in these hash alike. Any field
    // added here must also count in equality, since equal values need equal hashes.
    Instruments::hashCombine(seed, e.id, e.name, e.shortName, e.symbol, e.unit, int(e.type));
    return seed;
}
