/*
 * Answers lookups about a packet kind: its texts, start word, sync word and group. Raw values and
 * short names go through the enumeration support table, while descriptions and sync words come
 * from local arrays indexed by the enumerator's position. That position is not the APID, so the
 * order of the enumerators matters here. The science, housekeeping, memory and log predicates
 * split the thirteen real kinds without overlap, and `undefined` belongs to none of them.
 */
#include "Shardmill/ruma/RumaPacketType.hpp"

namespace Shardmill {

namespace {

using T = RumaPacketType;

// One text per enumerator, in declaration order, read without a bounds check. A new case needs its
// text at the same position, or later kinds show the wrong one.
constexpr std::array<std::string_view, 14> descriptions{
    "Undefined",
    "RUMA Autonomy packet",
    "(APID: 0x561) RUMA analog HK pkt",
    "RUMA event log pkt",
    "RUMA postmortem log pkt",
    "RUMA command log pkt",
    "(APID: 0x585) RUMA hardware pkt",
    "(APID: 0x586) RUMA software pkt",
    "RUMA memory dump pkt",
    "RUMA Flash Table pkt",
    "RUMA analog dwell pkt",
    "(APID: 0x58A) RUMA event msg pkt",
    "RUMA ADC register dump pkt",
    "(APID: 0x590) RUMA science transfer packets",
};

// Indexed by case index; every case from index 11 on expects 0x3333.
constexpr std::array<uint16_t, 11> syncPatterns{
    0x0000, 0x0000, 0x5555, 0x2222, 0x1111, 0x8888, 0x9999, 0xAAAA, 0x7777, 0x7777, 0x7777,
};

} // namespace

namespace RumaPacketTypes {

std::optional<RumaPacketType> fromAPID(int64_t apid) { return Support::fromRaw<RumaPacketType>(apid); }

std::optional<RumaPacketType> fromName(std::string_view name) { return Support::fromText<RumaPacketType>(name); }

const std::vector<RumaPacketType>& allTypes() {
    static const std::vector<RumaPacketType> types = Support::allCases<RumaPacketType>();
    return types;
}

const std::vector<uint16_t>& startWords() {
    static const std::vector<uint16_t> words = PacketTypes::startWords<RumaPacketType>();
    return words;
}

} // namespace RumaPacketTypes

int64_t rawValue(RumaPacketType type) { return Support::rawValue(type); }

size_t caseIndex(RumaPacketType type) { return static_cast<size_t>(type); }

InstrumentType instrumentType(RumaPacketType) { return InstrumentType::ruma; }

std::string_view shortName(RumaPacketType type) { return Support::text(type); }

std::string_view name(RumaPacketType type) { return shortName(type); }

std::string_view description(RumaPacketType type) { return descriptions[caseIndex(type)]; }

uint16_t startWord(RumaPacketType type) {
    // The raw value of `undefined` is -1, which the OR below would turn into 0xFFFF. For analogHK
    // the OR gives 0x0800 | 0x561 = 0x0D61.
    if (type == T::undefined) return 0;
    return static_cast<uint16_t>(0x0800 | rawValue(type));
}

uint16_t syncPattern(RumaPacketType type) {
    const size_t index = caseIndex(type);
    // hw at index 6 gives 0x9999; adcReg at index 12 lies past the array and gets 0x3333.
    return index < syncPatterns.size() ? syncPatterns[index] : 0x3333;
}

bool isScience(RumaPacketType type) { return type == T::sciData; }

bool isCatalog(RumaPacketType) { return false; }

bool isHousekeeping(RumaPacketType type) {
    return type == T::autonomy || type == T::analogHK || type == T::hw || type == T::sw;
}

bool isMemory(RumaPacketType type) {
    return type == T::dump || type == T::ftable || type == T::dwell || type == T::adcReg;
}

bool isLog(RumaPacketType type) {
    return type == T::evtlog || type == T::pmlog || type == T::cmdlog || type == T::evtmsg;
}

} // namespace Shardmill
