#pragma once
// The thirteen kinds of telemetry packet the Ruma instrument sends, each with
// its own APID (the raw value), display texts, start word, expected trailer
// sync word and kind predicates. The stream extractor searches for
// `RumaPacketTypes::startWords()`; the factory and the records map APIDs to
// kinds with it.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Shardmill/packet/InstrumentType.hpp"
#include "Shardmill/packet/PacketType.hpp"
#include "Support/core/Enumeration.hpp"

namespace Shardmill {

enum class RumaPacketType {
    undefined,
    autonomy,
    analogHK,
    evtlog,
    pmlog,
    cmdlog,
    hw,
    sw,
    dump,
    ftable,
    dwell,
    evtmsg,
    adcReg,
    sciData,
};

namespace RumaPacketTypes {

// The kind whose APID is `apid`; -1 gives `undefined`, an APID of no kind none.
std::optional<RumaPacketType> fromAPID(int64_t apid);
// The first kind, in case order, whose short name equals `name` exactly.
std::optional<RumaPacketType> fromName(std::string_view name);
// All fourteen kinds in case order, `undefined` first.
const std::vector<RumaPacketType>& allTypes();
// The start words of every kind but `undefined`, in case order (0x0D60 ... 0x0D90).
const std::vector<uint16_t>& startWords();

} // namespace RumaPacketTypes

// The APID; -1 for `undefined`.
int64_t rawValue(RumaPacketType type);
// Position of the case in declaration order (0 for `undefined`).
size_t caseIndex(RumaPacketType type);
// Always `ruma`.
InstrumentType instrumentType(RumaPacketType type);
// Display name ("Analog HK", "Memory dump", ...), also carried by the trailer errors.
std::string_view shortName(RumaPacketType type);
// The same text as `shortName`.
std::string_view name(RumaPacketType type);
// The text a record's description starts with ("(APID: 0x585) RUMA hardware pkt").
std::string_view description(RumaPacketType type);
// First word of such a packet: 0x0800 | APID. `undefined` has none and answers 0.
uint16_t startWord(RumaPacketType type);
// The sync word the packet trailer must hold.
uint16_t syncPattern(RumaPacketType type);

bool isScience(RumaPacketType type);
bool isCatalog(RumaPacketType type);
bool isHousekeeping(RumaPacketType type);
bool isMemory(RumaPacketType type);
bool isLog(RumaPacketType type);

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::RumaPacketType> {
    using T = Shardmill::RumaPacketType;
    static constexpr std::array<EnumEntry<T, int64_t>, 14> entries{{
        {T::undefined, -1, "Undefined"},
        {T::autonomy, 0x560, "Autonomy"},
        {T::analogHK, 0x561, "Analog HK"},
        {T::evtlog, 0x582, "Event Log"},
        {T::pmlog, 0x583, "Postmortem Log"},
        {T::cmdlog, 0x584, "Command Log"},
        {T::hw, 0x585, "Hardware"},
        {T::sw, 0x586, "Software"},
        {T::dump, 0x587, "Memory dump"},
        {T::ftable, 0x588, "Flash Table"},
        {T::dwell, 0x589, "Analog Dwell"},
        {T::evtmsg, 0x58A, "Event Message"},
        {T::adcReg, 0x58C, "ADC Register Dump"},
        {T::sciData, 0x590, "Science Transfer"},
    }};
};
