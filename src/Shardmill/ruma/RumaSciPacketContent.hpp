#pragma once
// Which kinds of data a Ruma event holds (byte 5 of the science metadata
// block): an option set whose members are the bits of the data types of the
// same name. Every byte is a valid content; bit 0x80 names no member. The
// science record counts the members to announce an event's fragment count.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace Support {
class Decoder;
class Encoder;
} // namespace Support

namespace Shardmill {

struct RumaSciPacketContent {
    uint8_t rawValue = 0;

    static const RumaSciPacketContent header;
    static const RumaSciPacketContent highGainWaveform;
    static const RumaSciPacketContent midGainWaveform;
    static const RumaSciPacketContent lowGainWaveform;
    static const RumaSciPacketContent targetLowGainWaveform;
    static const RumaSciPacketContent targetHighGainWaveform;
    static const RumaSciPacketContent ionGridWaveform;

    constexpr RumaSciPacketContent() = default;
    constexpr explicit RumaSciPacketContent(uint8_t raw) : rawValue(raw) {}
    RumaSciPacketContent(std::initializer_list<RumaSciPacketContent> members);

    // The seven members in this order: 0x01, 0x02, 0x08, 0x04, 0x10, 0x20, 0x40.
    static const std::vector<RumaSciPacketContent>& allCases();

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(RumaSciPacketContent m) const { return (rawValue & m.rawValue) == m.rawValue; }
    constexpr RumaSciPacketContent unionWith(RumaSciPacketContent o) const { return RumaSciPacketContent(rawValue | o.rawValue); }
    constexpr RumaSciPacketContent intersection(RumaSciPacketContent o) const { return RumaSciPacketContent(rawValue & o.rawValue); }
    constexpr RumaSciPacketContent symmetricDifference(RumaSciPacketContent o) const { return RumaSciPacketContent(rawValue ^ o.rawValue); }
    constexpr RumaSciPacketContent subtracting(RumaSciPacketContent o) const { return RumaSciPacketContent(rawValue & ~o.rawValue); }
    void insert(RumaSciPacketContent m) { rawValue |= m.rawValue; }
    void remove(RumaSciPacketContent m) { rawValue &= static_cast<uint8_t>(~m.rawValue); }

    // How many of the seven members the set holds (0 to 7).
    int memberCount() const;

    // The names of the members held, in `allCases` order, joined by ", "
    // ("Header, highGainWaveform, midGainWaveform").
    std::string description() const;

    // Stored as its raw value, a single unsigned 8-bit number.
    void encode(Support::Encoder& encoder) const;
    static RumaSciPacketContent decode(const Support::Decoder& decoder);

    friend constexpr bool operator==(RumaSciPacketContent, RumaSciPacketContent) = default;
};

inline constexpr RumaSciPacketContent RumaSciPacketContent::header{0x01};
inline constexpr RumaSciPacketContent RumaSciPacketContent::highGainWaveform{0x02};
inline constexpr RumaSciPacketContent RumaSciPacketContent::midGainWaveform{0x08};
inline constexpr RumaSciPacketContent RumaSciPacketContent::lowGainWaveform{0x04};
inline constexpr RumaSciPacketContent RumaSciPacketContent::targetLowGainWaveform{0x10};
inline constexpr RumaSciPacketContent RumaSciPacketContent::targetHighGainWaveform{0x20};
inline constexpr RumaSciPacketContent RumaSciPacketContent::ionGridWaveform{0x40};

} // namespace Shardmill
