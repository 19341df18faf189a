#pragma once
// The keys of the packet store's stored form: "instrument" and one array per
// packet record type, each with its text and a fixed integer value (for
// coders that key by integers). The integer values are not consecutive: Tavo
// keys lie between 1 and 18, Ruma keys between 51 and 63, Qor keys between
// 100 and 106. "qorScience3" (106) is written only when the store holds
// science-3 packets, so that readers that do not know it read the rest.
// Keys compare and hash by their integer value.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace PacketHandler {

enum class PacketDataCodingKey {
    instrument,
    tavoSciData,
    tavoSciFetch,
    tavoSciCatalog,
    tavoSciCatalogList,
    tavoStatus,
    tavoEvtMsg,
    tavoSw,
    tavoHw,
    tavoAdp,
    tavoEvtlog,
    tavoPmlog,
    tavoCmdlog,
    tavoDump,
    tavoTable,
    tavoDwell,
    tavoAdcReg,
    rumaSciData,
    rumaAnalogHK,
    rumaEvtMsg,
    rumaSw,
    rumaHw,
    rumaAutonomy,
    rumaEvtlog,
    rumaPmlog,
    rumaCmdlog,
    rumaDump,
    rumaTable,
    rumaDwell,
    rumaAdcReg,
    qorHk,
    qorScience,
    qorScience2,
    qorSci2Hk,
    qorHrd,
    qorMro,
    qorScience3
};

// Whether reading fails when the key is absent: "instrument", "tavoSciData",
// "tavoStatus", "tavoEvtMsg", "tavoSw", "tavoHw" and the six Qor keys up to
// "qorMro"; every other key reads as an empty array when absent.
constexpr bool isRequired(PacketDataCodingKey key) {
    return key == PacketDataCodingKey::instrument || key == PacketDataCodingKey::tavoSciData || key == PacketDataCodingKey::tavoStatus || key == PacketDataCodingKey::tavoEvtMsg || key == PacketDataCodingKey::tavoSw || key == PacketDataCodingKey::tavoHw || key == PacketDataCodingKey::qorHk || key == PacketDataCodingKey::qorScience || key == PacketDataCodingKey::qorScience2 || key == PacketDataCodingKey::qorSci2Hk || key == PacketDataCodingKey::qorHrd || key == PacketDataCodingKey::qorMro;
}

} // namespace PacketHandler

template <>
struct Support::EnumTable<PacketHandler::PacketDataCodingKey> {
    using K = PacketHandler::PacketDataCodingKey;
    static constexpr std::string_view name = "CodingKeys";
    // case, integer value, text
    static constexpr std::array<EnumEntry<K, int64_t>, 37> entries{{
        {K::instrument, 0, "instrument"},
        {K::tavoSciData, 1, "tavoSciData"},
        {K::tavoSciFetch, 17, "tavoSciFetch"},
        {K::tavoSciCatalog, 18, "tavoSciCatalog"},
        {K::tavoSciCatalogList, 16, "tavoSciCatalogList"},
        {K::tavoStatus, 2, "tavoStatus"},
        {K::tavoEvtMsg, 3, "tavoEvtMsg"},
        {K::tavoSw, 4, "tavoSw"},
        {K::tavoHw, 5, "tavoHw"},
        {K::tavoAdp, 6, "tavoAdp"},
        {K::tavoEvtlog, 7, "tavoEvtlog"},
        {K::tavoPmlog, 8, "tavoPmlog"},
        {K::tavoCmdlog, 9, "tavoCmdlog"},
        {K::tavoDump, 10, "tavoDump"},
        {K::tavoTable, 11, "tavoTable"},
        {K::tavoDwell, 12, "tavoDwell"},
        {K::tavoAdcReg, 15, "tavoAdcReg"},
        {K::rumaSciData, 51, "rumaSciData"},
        {K::rumaAnalogHK, 52, "rumaAnalogHK"},
        {K::rumaEvtMsg, 53, "rumaEvtMsg"},
        {K::rumaSw, 54, "rumaSw"},
        {K::rumaHw, 55, "rumaHw"},
        {K::rumaAutonomy, 56, "rumaAutonomy"},
        {K::rumaEvtlog, 57, "rumaEvtlog"},
        {K::rumaPmlog, 58, "rumaPmlog"},
        {K::rumaCmdlog, 59, "rumaCmdlog"},
        {K::rumaDump, 60, "rumaDump"},
        {K::rumaTable, 61, "rumaTable"},
        {K::rumaDwell, 62, "rumaDwell"},
        {K::rumaAdcReg, 63, "rumaAdcReg"},
        {K::qorHk, 100, "qorHk"},
        {K::qorScience, 101, "qorScience"},
        {K::qorScience2, 102, "qorScience2"},
        {K::qorSci2Hk, 103, "qorSci2Hk"},
        {K::qorHrd, 104, "qorHrd"},
        {K::qorMro, 105, "qorMro"},
        {K::qorScience3, 106, "qorScience3"},
    }};
};

namespace PacketHandler {
// The key's text and integer value, and the keys of a text (compared
// case-sensitively) or of an integer; none for any other.
constexpr std::string_view stringValue(PacketDataCodingKey key) { return Support::text(key); }
constexpr int64_t intValue(PacketDataCodingKey key) { return Support::rawValue(key); }
constexpr std::optional<PacketDataCodingKey> codingKey(std::string_view text) {
    return Support::fromText<PacketDataCodingKey>(text);
}
constexpr std::optional<PacketDataCodingKey> codingKey(int64_t value) {
    return Support::fromRaw<PacketDataCodingKey>(value);
}
} // namespace PacketHandler
