/*
 * Converts a Tavo packet type to and from its APID and name, and derives its start word,
 * description and group. The lists of types and start words are built on first use, the second
 * from the first, and then handed out by reference. The five group tests at the end split the
 * sixteen types other than `undefined` without overlap, and `undefined` belongs to none.
 */
#include "Shardmill/tavo/TavoPacketType.hpp"

namespace Shardmill {

namespace {

// Indexed by `caseIndex()`, so the entries must stay in the order of the enum's cases; a case
// added in the middle needs its text at the same place.
constexpr std::array<std::string_view, 17> descriptions{
    "Undefined",
    "(APID: 0x580) TAVO health and analogHK pkt",
    "TAVO accountability data pkt",
    "TAVO event log pkt",
    "TAVO postmortem log pkt",
    "TAVO command log pkt",
    "(APID: 0x585) TAVO hardware pkt",
    "(APID: 0x586) TAVO software pkt",
    "TAVO memory dump pkt",
    "TAVO Flash Table pkt",
    "TAVO analog dwell pkt",
    "(APID: 0x58A) TAVO event msg pkt",
    "TAVO science summary pkt",
    "TAVO ADC register dump pkt",
    "(APID: 0x590) TAVO science transfer packets",
    "(APID: 0x591) TAVO science fetch packets",
    "(APID: 0x592) TAVO science catalog packets",
};

} // namespace

namespace TavoPacketTypes {

std::optional<TavoPacketType> fromAPID(int64_t apid) { return Support::fromRaw<TavoPacketType>(apid); }

std::optional<TavoPacketType> fromName(std::string_view name) { return Support::fromText<TavoPacketType>(name); }

const std::vector<TavoPacketType>& allTypes() {
    static const std::vector<TavoPacketType> types = Support::allCases<TavoPacketType>();
    return types;
}

const std::vector<uint16_t>& startWords() {
    static const std::vector<uint16_t> words = [] {
        std::vector<uint16_t> list;
        for (auto type : allTypes())
            if (type != TavoPacketType::undefined) list.push_back(startWord(type));
        return list;
    }();
    return words;
}

} // namespace TavoPacketTypes

int64_t rawValue(TavoPacketType type) { return Support::rawValue(type); }

// The position in the enum, not the APID: `status` gives 1 here, while its raw value is 0x580.
size_t caseIndex(TavoPacketType type) { return static_cast<size_t>(type); }

InstrumentType instrumentType(TavoPacketType) { return InstrumentType::tavo; }

std::string_view shortName(TavoPacketType type) { return Support::text(type); }

std::string_view name(TavoPacketType type) { return shortName(type); }

std::string_view description(TavoPacketType type) { return descriptions[caseIndex(type)]; }

uint16_t startWord(TavoPacketType type) {
    // The raw value of `undefined` is -1, with every bit set; without this case the expression
    // below would give 0xFFFF.
    if (type == TavoPacketType::undefined) return 0;
    // Sets the bit just above the 11-bit APID: 0x580 becomes 0x0D80.
    return static_cast<uint16_t>(0x0800 | rawValue(type));
}

bool isScience(TavoPacketType type) {
    return type == TavoPacketType::sciData || type == TavoPacketType::sciFetch;
}

bool isCatalog(TavoPacketType type) {
    return type == TavoPacketType::catalogList || type == TavoPacketType::sciCatalog;
}

bool isHousekeeping(TavoPacketType type) {
    return type == TavoPacketType::status || type == TavoPacketType::adp || type == TavoPacketType::hw ||
           type == TavoPacketType::sw;
}

bool isMemory(TavoPacketType type) {
    return type == TavoPacketType::dump || type == TavoPacketType::ftable || type == TavoPacketType::dwell ||
           type == TavoPacketType::adcReg;
}

bool isLog(TavoPacketType type) {
    return type == TavoPacketType::evtlog || type == TavoPacketType::pmlog || type == TavoPacketType::cmdlog ||
           type == TavoPacketType::evtmsg;
}

} // namespace Shardmill
