#pragma once
// The Qor packet types. The raw value is the type number, the APID modulo 64
// (the APID's upper five bits are the instrument prefix 27). Declared order is
// not the order of the numbers: `mro` (32) comes before `hkhist` (29), and every
// ordered list follows the declaration.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Shardmill/packet/InstrumentType.hpp"
#include "Shardmill/packet/PacketType.hpp"
#include "Support/core/Enumeration.hpp"

namespace Shardmill {

enum class QORPacketType {
    undefined,
    zeroLength,
    science,
    hk,
    hrd,
    science2,
    science3,
    sci3hk,
    science4,
    sci4hk,
    sci2hk,
    mro,
    hkhist,
};

namespace QORPacketTypes {

// The type whose number is `rawValue`; -1 gives `undefined`, other numbers none.
std::optional<QORPacketType> fromRawValue(int64_t rawValue);
// The first type, in declared order, whose short name equals `name` exactly.
std::optional<QORPacketType> fromName(std::string_view name);
// The thirteen types in declared order, `undefined` first.
const std::vector<QORPacketType>& allTypes();
// The start word (type number) of every type but `undefined`: 0, 1, 2, 4, 8, 12, 13, 14, 15, 16, 32, 29.
const std::vector<uint16_t>& startWords();
// One of `hk`, `hrd` and `mro`, drawn with equal probability.
QORPacketType random();

} // namespace QORPacketTypes

// The type number; -1 for `undefined`.
int64_t rawValue(QORPacketType type);
// Always `qor`.
InstrumentType instrumentType(QORPacketType type);
// "Undefined", "Zero Length", "SCIENCE", "HK", ..., "HKHist".
std::string_view shortName(QORPacketType type);
// The same text as `shortName`.
std::string_view name(QORPacketType type);
// The full name ("QOR HK Packet"); also the description.
std::string_view packetName(QORPacketType type);
std::string_view description(QORPacketType type);
// The type number itself, without flag bits or APID prefix; `undefined` answers 0xFFFF.
uint16_t startWord(QORPacketType type);

bool isScience(QORPacketType type);
bool isCatalog(QORPacketType type);
bool isHousekeeping(QORPacketType type);
bool isMemory(QORPacketType type);
bool isLog(QORPacketType type);

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::QORPacketType> {
    using T = Shardmill::QORPacketType;
    static constexpr std::array<EnumEntry<T, int64_t>, 13> entries{{
        {T::undefined, -1, "Undefined"},
        {T::zeroLength, 0, "Zero Length"},
        {T::science, 1, "SCIENCE"},
        {T::hk, 2, "HK"},
        {T::hrd, 4, "HRD"},
        {T::science2, 8, "SCIENCE2"},
        {T::science3, 12, "SCIENCE3"},
        {T::sci3hk, 13, "SCI3HK"},
        {T::science4, 14, "SCIENCE4"},
        {T::sci4hk, 15, "SCI4HK"},
        {T::sci2hk, 16, "SCI2HK"},
        {T::mro, 32, "MRO"},
        {T::hkhist, 29, "HKHist"},
    }};
};
