#pragma once
// The kinds of telemetry packet a Tavo instrument sends. The raw value is the
// packet's APID, so the kind of a CCSDS packet follows from its primary header.
// The stream extractor's start search takes `TavoPacketType::startWords`, the
// packet records store one case each, and the factory maps an APID to a case.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Shardmill/packet/InstrumentType.hpp"
#include "Shardmill/packet/PacketType.hpp"
#include "Support/core/Enumeration.hpp"

namespace Shardmill {

enum class TavoPacketType {
    undefined,
    status,
    adp,
    evtlog,
    pmlog,
    cmdlog,
    hw,
    sw,
    dump,
    ftable,
    dwell,
    evtmsg,
    catalogList,
    adcReg,
    sciData,
    sciFetch,
    sciCatalog,
};

namespace TavoPacketTypes {

// The kind whose APID is `apid`; -1 gives `undefined`, an APID of no kind none.
std::optional<TavoPacketType> fromAPID(int64_t apid);
// The first kind, in case order, whose short name equals `name` exactly.
std::optional<TavoPacketType> fromName(std::string_view name);
// All seventeen kinds in case order, `undefined` first.
const std::vector<TavoPacketType>& allTypes();
// The start words of every kind but `undefined`, in case order.
const std::vector<uint16_t>& startWords();

} // namespace TavoPacketTypes

// The APID; -1 for `undefined`.
int64_t rawValue(TavoPacketType type);
// The position of the case in declaration order (0 for `undefined`).
size_t caseIndex(TavoPacketType type);
// Always `tavo`.
InstrumentType instrumentType(TavoPacketType type);
// Display name ("Health & Status", "Memory dump", ...).
std::string_view shortName(TavoPacketType type);
// The same text as `shortName`.
std::string_view name(TavoPacketType type);
// Longer text ("(APID: 0x585) TAVO hardware pkt").
std::string_view description(TavoPacketType type);
// First word of the primary header of a packet of this kind: 0x0800 | APID.
// `undefined` has no start word and answers 0.
uint16_t startWord(TavoPacketType type);

bool isScience(TavoPacketType type);
bool isCatalog(TavoPacketType type);
bool isHousekeeping(TavoPacketType type);
bool isMemory(TavoPacketType type);
bool isLog(TavoPacketType type);

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::TavoPacketType> {
    using T = Shardmill::TavoPacketType;
    static constexpr std::array<EnumEntry<T, int64_t>, 17> entries{{
        {T::undefined, -1, "Undefined"},
        {T::status, 0x580, "Health & Status"},
        {T::adp, 0x581, "Accountability Data"},
        {T::evtlog, 0x582, "Event Log"},
        {T::pmlog, 0x583, "Postmortem Log"},
        {T::cmdlog, 0x584, "Command Log"},
        {T::hw, 0x585, "Hardware"},
        {T::sw, 0x586, "Software"},
        {T::dump, 0x587, "Memory dump"},
        {T::ftable, 0x588, "Flash Table"},
        {T::dwell, 0x589, "Analog Dwell"},
        {T::evtmsg, 0x58A, "Event Message"},
        {T::catalogList, 0x58B, "Science Summary"},
        {T::adcReg, 0x58C, "ADC Register Dump"},
        {T::sciData, 0x590, "Science Transfer"},
        {T::sciFetch, 0x591, "Science Fetch"},
        {T::sciCatalog, 0x592, "Science Catalog"},
    }};
};

static_assert(Shardmill::PacketTypeEnumeration<Shardmill::TavoPacketType>);
