#pragma once
// Which kinds of data a Ruma event holds (byte 5 of the science metadata
// block): an option set whose members are the bits of the data types of the
// same name. Every byte is a valid content; bit 0x80 names no member. The
// science record counts the members to announce an event's fragment count.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "Shardmill/packet/ContentOptionSet.hpp"

namespace Shardmill {

struct RumaSciPacketContent : ContentOptionSet<RumaSciPacketContent> {
    static const RumaSciPacketContent header;
    static const RumaSciPacketContent highGainWaveform;
    static const RumaSciPacketContent midGainWaveform;
    static const RumaSciPacketContent lowGainWaveform;
    static const RumaSciPacketContent targetLowGainWaveform;
    static const RumaSciPacketContent targetHighGainWaveform;
    static const RumaSciPacketContent ionGridWaveform;

    constexpr RumaSciPacketContent() = default;
    constexpr explicit RumaSciPacketContent(uint8_t raw) : ContentOptionSet(raw) {}
    RumaSciPacketContent(std::initializer_list<RumaSciPacketContent> options) { insertAll(options); }

    // The seven members in this order: 0x01, 0x02, 0x08, 0x04, 0x10, 0x20, 0x40.
    static constexpr std::array<std::pair<uint8_t, std::string_view>, 7> optionNames{{
        {0x01, "Header"},
        {0x02, "highGainWaveform"},
        {0x08, "midGainWaveform"},
        {0x04, "lowGainWaveform"},
        {0x10, "targetLowGainWaveform"},
        {0x20, "targetHighGainWaveform"},
        {0x40, "ionGridWaveform"},
    }};
};

inline constexpr RumaSciPacketContent RumaSciPacketContent::header{0x01};
inline constexpr RumaSciPacketContent RumaSciPacketContent::highGainWaveform{0x02};
inline constexpr RumaSciPacketContent RumaSciPacketContent::midGainWaveform{0x08};
inline constexpr RumaSciPacketContent RumaSciPacketContent::lowGainWaveform{0x04};
inline constexpr RumaSciPacketContent RumaSciPacketContent::targetLowGainWaveform{0x10};
inline constexpr RumaSciPacketContent RumaSciPacketContent::targetHighGainWaveform{0x20};
inline constexpr RumaSciPacketContent RumaSciPacketContent::ionGridWaveform{0x40};

} // namespace Shardmill
