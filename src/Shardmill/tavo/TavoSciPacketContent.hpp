#pragma once
// Which kinds of data a Tavo event holds (header and waveform channels), as
// byte 5 of the science metadata block states it: an option set over the bits
// of `TavoSciDataType`. Every 8-bit value is a valid content; bit 0x80 names
// no option. The event assembly counts its options to know how many fragments
// an event has.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Support/core/Coding.hpp"

namespace Shardmill {

struct TavoSciPacketContent {
    uint8_t rawValue = 0;

    static const TavoSciPacketContent header;
    static const TavoSciPacketContent highGainWaveform;
    static const TavoSciPacketContent lowGainWaveform;
    static const TavoSciPacketContent midGainWaveform;
    static const TavoSciPacketContent velocityGridWaveform;
    static const TavoSciPacketContent targetWaveform;
    static const TavoSciPacketContent ionGridWaveform;

    constexpr TavoSciPacketContent() = default;
    constexpr explicit TavoSciPacketContent(uint8_t raw) : rawValue(raw) {}
    TavoSciPacketContent(std::initializer_list<TavoSciPacketContent> options);

    // The seven single-bit options: header, high, mid, low gain, QV, QT, QI.
    static const std::vector<TavoSciPacketContent>& allCases();

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(TavoSciPacketContent other) const { return (rawValue & other.rawValue) == other.rawValue; }
    constexpr bool isSubset(TavoSciPacketContent of) const { return (rawValue & of.rawValue) == rawValue; }
    constexpr bool isSuperset(TavoSciPacketContent of) const { return of.isSubset(*this); }
    constexpr TavoSciPacketContent unionWith(TavoSciPacketContent o) const { return TavoSciPacketContent(rawValue | o.rawValue); }
    constexpr TavoSciPacketContent intersection(TavoSciPacketContent o) const { return TavoSciPacketContent(rawValue & o.rawValue); }
    constexpr TavoSciPacketContent symmetricDifference(TavoSciPacketContent o) const { return TavoSciPacketContent(rawValue ^ o.rawValue); }
    constexpr TavoSciPacketContent subtracting(TavoSciPacketContent o) const { return TavoSciPacketContent(rawValue & ~o.rawValue); }
    void insert(TavoSciPacketContent o) { rawValue |= o.rawValue; }
    void remove(TavoSciPacketContent o) { rawValue &= static_cast<uint8_t>(~o.rawValue); }
    void update(TavoSciPacketContent o) { insert(o); }

    // The names of the options held, in `allCases` order, joined by ", ".
    std::string description() const;

    // Coded as its raw value; every number from 0 to 255 decodes.
    void encode(Support::Encoder& encoder) const { encoder.encode(rawValue); }
    static TavoSciPacketContent decode(const Support::Decoder& decoder) {
        return TavoSciPacketContent(decoder.decode<uint8_t>());
    }

    friend constexpr bool operator==(TavoSciPacketContent, TavoSciPacketContent) = default;
};

inline constexpr TavoSciPacketContent TavoSciPacketContent::header{0x01};
inline constexpr TavoSciPacketContent TavoSciPacketContent::highGainWaveform{0x02};
inline constexpr TavoSciPacketContent TavoSciPacketContent::lowGainWaveform{0x04};
inline constexpr TavoSciPacketContent TavoSciPacketContent::midGainWaveform{0x08};
inline constexpr TavoSciPacketContent TavoSciPacketContent::velocityGridWaveform{0x10};
inline constexpr TavoSciPacketContent TavoSciPacketContent::targetWaveform{0x20};
inline constexpr TavoSciPacketContent TavoSciPacketContent::ionGridWaveform{0x40};

} // namespace Shardmill
