#pragma once
// One electrode voltage of a spectrometer: number, names, symbol, unit and
// role. `index` is the slot of the electrode's value in a spectrum's voltage
// list. Equal when number, texts and role agree (uuid and index aside); the
// hash follows the same fields, so identity is looked up by `uuid`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Instruments/definitions/CatalogueValues.hpp"
#include "Instruments/definitions/DefinitionEnumerations.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/UUID.hpp"
#include "Support/storage/ReferenceDatabaseItem.hpp"

namespace Instruments {

struct ElectrodeDefinition : Support::ReferenceDatabaseItemBase<ElectrodeDefinition> {
    int64_t id = 0;
    Support::UUID uuid;
    int64_t index = 0;
    std::string name;
    std::string shortName;
    std::string symbol;
    std::string unit;
    ElectrodeType type = ElectrodeType::other;

    ElectrodeDefinition() = default;
    ElectrodeDefinition(int64_t id, std::optional<Support::UUID> uuid, int64_t index, std::string name,
                        std::string shortName, std::string symbol, std::string unit, ElectrodeType type);
    // From a dictionary of the built-in catalogue; never fails.
    explicit ElectrodeDefinition(const Catalogue::Dictionary& dictionary);
    // A copy, with a fresh uuid unless `keepUUID`.
    ElectrodeDefinition(const ElectrodeDefinition& other, bool keepUUID);
    ElectrodeDefinition(const ElectrodeDefinition&) = default;
    ElectrodeDefinition& operator=(const ElectrodeDefinition&) = default;

    void encode(Support::Encoder& encoder) const;
    static ElectrodeDefinition decode(const Support::Decoder& decoder);

    std::optional<std::string> jsonString() const;
    static std::optional<ElectrodeDefinition> fromJSONString(const std::optional<std::string>& json);

    friend bool operator==(const ElectrodeDefinition& a, const ElectrodeDefinition& b) {
        return a.id == b.id && a.name == b.name && a.shortName == b.shortName && a.symbol == b.symbol &&
               a.unit == b.unit && a.type == b.type;
    }
};

std::optional<ElectrodeDefinition> copy(const std::optional<ElectrodeDefinition>& electrode, bool keepUUID);

const ElectrodeDefinition* first(const std::vector<ElectrodeDefinition>& list, const Support::UUID& uuid);
bool contains(const std::vector<ElectrodeDefinition>& list, const Support::UUID& uuid);
const ElectrodeDefinition* first(const std::vector<ElectrodeDefinition>& list, ElectrodeType type);
const ElectrodeDefinition* firstWithShortName(const std::vector<ElectrodeDefinition>& list,
                                              std::string_view shortName);

} // namespace Instruments

template <>
struct std::hash<Instruments::ElectrodeDefinition> {
    size_t operator()(const Instruments::ElectrodeDefinition& e) const noexcept;
};
