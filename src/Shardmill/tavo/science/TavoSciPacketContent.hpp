#pragma once
// Which kinds of data a Tavo event holds (header and waveform channels), as
// byte 5 of the science metadata block states it: an option set over the bits
// of `TavoSciDataType`. Every 8-bit value is a valid content; bit 0x80 names
// no option. The event assembly counts its options to know how many fragments
// an event has.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "Shardmill/packet/ContentOptionSet.hpp"

namespace Shardmill {

struct TavoSciPacketContent : ContentOptionSet<TavoSciPacketContent> {
    static const TavoSciPacketContent header;
    static const TavoSciPacketContent highGainWaveform;
    static const TavoSciPacketContent lowGainWaveform;
    static const TavoSciPacketContent midGainWaveform;
    static const TavoSciPacketContent velocityGridWaveform;
    static const TavoSciPacketContent targetWaveform;
    static const TavoSciPacketContent ionGridWaveform;

    constexpr TavoSciPacketContent() = default;
    constexpr explicit TavoSciPacketContent(uint8_t raw) : ContentOptionSet(raw) {}
    TavoSciPacketContent(std::initializer_list<TavoSciPacketContent> options) { insertAll(options); }

    // The seven single-bit options: header, high, mid, low gain, QV, QT, QI.
    static constexpr std::array<std::pair<uint8_t, std::string_view>, 7> optionNames{{
        {0x01, "Header"},
        {0x02, "highGainWaveform"},
        {0x08, "midGainWaveform"},
        {0x04, "lowGainWaveform"},
        {0x10, "velocityGridWaveform"},
        {0x20, "targetWaveform"},
        {0x40, "ionGridWaveform"},
    }};
};

inline constexpr TavoSciPacketContent TavoSciPacketContent::header{0x01};
inline constexpr TavoSciPacketContent TavoSciPacketContent::highGainWaveform{0x02};
inline constexpr TavoSciPacketContent TavoSciPacketContent::lowGainWaveform{0x04};
inline constexpr TavoSciPacketContent TavoSciPacketContent::midGainWaveform{0x08};
inline constexpr TavoSciPacketContent TavoSciPacketContent::velocityGridWaveform{0x10};
inline constexpr TavoSciPacketContent TavoSciPacketContent::targetWaveform{0x20};
inline constexpr TavoSciPacketContent TavoSciPacketContent::ionGridWaveform{0x40};

} // namespace Shardmill
