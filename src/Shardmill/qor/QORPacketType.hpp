#pragma once
// The Qor packet types. The raw value is the type number, the APID modulo 64
// (the APID's upper five bits are the instrument prefix 27). Declared order is
// not the order of the numbers: `mro` (32) comes before `hkhist` (29), and every
// ordered list follows the declaration.

#include <array>

#include "Shardmill/packet/PacketTypeTable.hpp"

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

template <>
struct PacketTypeRows<QORPacketType> {
    using T = QORPacketType;
    using C = PacketKind;
    static constexpr InstrumentType instrument = InstrumentType::qor;
    // Qor generation times count milliseconds.
    static constexpr double subSecondsPerSecond = 1000.0;
    // case, type number, short name, packet name (also the description), kind, start word (the type number itself)
    static constexpr std::array<PacketTypeRow<T>, 13> rows{{
        {T::undefined, -1, "Undefined", "Undefined", C::none, 0xFFFF},
        {T::zeroLength, 0, "Zero Length", "QOR Zero Length Packet", C::none, 0x0000},
        {T::science, 1, "SCIENCE", "QOR SCIENCE Packet", C::science, 0x0001},
        {T::hk, 2, "HK", "QOR HK Packet", C::housekeeping, 0x0002},
        {T::hrd, 4, "HRD", "QOR HRD Packet", C::science, 0x0004},
        {T::science2, 8, "SCIENCE2", "QOR SCIENCE2 Packet", C::science, 0x0008},
        {T::science3, 12, "SCIENCE3", "QOR SCIENCE3 Packet", C::science, 0x000C},
        {T::sci3hk, 13, "SCI3HK", "QOR SCI3HK Packet", C::science, 0x000D},
        {T::science4, 14, "SCIENCE4", "QOR SCIENCE4 Packet", C::science, 0x000E},
        {T::sci4hk, 15, "SCI4HK", "QOR SCI4HK Packet", C::science, 0x000F},
        {T::sci2hk, 16, "SCI2HK", "QOR SCI2HK Packet", C::science, 0x0010},
        {T::mro, 32, "MRO", "QOR MRO Packet", C::memory, 0x0020},
        {T::hkhist, 29, "HKHist", "QOR HKHIST Packet", C::housekeeping, 0x001D},
    }};
};

struct QORPacketTypes : PacketTypeList<QORPacketType> {
    // The type whose number is `rawValue`; -1 gives `undefined`, other numbers none.
    static std::optional<QORPacketType> fromRawValue(int64_t rawValue) { return fromAPID(rawValue); }
    // One of `hk`, `hrd` and `mro`, drawn with equal probability.
    static QORPacketType random();
};

// The full name ("QOR HK Packet"); also the description.
constexpr std::string_view packetName(QORPacketType type) { return description(type); }

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::QORPacketType> {
    static constexpr auto entries = Shardmill::packetTypeEnumEntries<Shardmill::QORPacketType>();
};

static_assert(Shardmill::PacketTypeEnumeration<Shardmill::QORPacketType>);
