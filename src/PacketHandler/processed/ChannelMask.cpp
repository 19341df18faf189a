/*
 * Converts between sets of channels and the single integer that stands for them. A mask is built
 * from science data types through a switch, but read back as waveform types through a table, so
 * the bits in the two must stay equal.
 */
#include "PacketHandler/processed/ChannelMask.hpp"

#include <array>
#include <utility>

namespace PacketHandler {

using Shardmill::TavoSciDataType;
using Waveforms::WaveformType;

namespace {
// The channels a mask can name, with their bits, in waveform-type order.
constexpr std::array<std::pair<WaveformType, int64_t>, 6> maskedChannels{{
    {WaveformType::highGainWaveform, 2},
    {WaveformType::midGainWaveform, 4},
    {WaveformType::lowGainWaveform, 8},
    {WaveformType::velocityGridWaveform, 16},
    {WaveformType::targetWaveform, 32},
    {WaveformType::ionGridWaveform, 64},
}};
} // namespace

int64_t channelBit(TavoSciDataType type) {
    switch (type) {
    case TavoSciDataType::undefined: return 0;
    case TavoSciDataType::header: return 1;
    case TavoSciDataType::highGainWaveform: return 2;
    case TavoSciDataType::midGainWaveform: return 4;
    case TavoSciDataType::lowGainWaveform: return 8;
    case TavoSciDataType::velocityGridWaveform: return 16;
    case TavoSciDataType::targetWaveform: return 32;
    case TavoSciDataType::ionGridWaveform: return 64;
    }
    // Reached by a value that is none of the enumerators above; it adds nothing to a mask.
    return 0;
}

int64_t channelMask(const std::set<TavoSciDataType>& types) {
    int64_t mask = 0;
    // Adding works like a bitwise or, because a set holds no type twice and no two types share a
    // bit. Header, mid gain and target give 1 + 4 + 32 = 37, from which waveformTypes returns the
    // last two.
    for (const auto type : types) mask += channelBit(type);
    return mask;
}

std::set<WaveformType> waveformTypes(int64_t mask) {
    std::set<WaveformType> types;
    // A negative mask has its high bits set, so without this test -1 would name all six channels.
    if (mask < 1) return types;
    for (const auto& [type, bit] : maskedChannels)
        if (mask & bit) types.insert(type);
    return types;
}

bool channelMask(int64_t mask, WaveformType contains) {
    if (mask < 1) return false;
    for (const auto& [type, bit] : maskedChannels)
        if (type == contains) return (mask & bit) != 0;
    // A type outside the table has no bit to test.
    return false;
}

TavoSciDataType tavoSciDataType(WaveformType type) {
    switch (type) {
    case WaveformType::highGainWaveform: return TavoSciDataType::highGainWaveform;
    case WaveformType::midGainWaveform: return TavoSciDataType::midGainWaveform;
    case WaveformType::lowGainWaveform: return TavoSciDataType::lowGainWaveform;
    case WaveformType::velocityGridWaveform: return TavoSciDataType::velocityGridWaveform;
    case WaveformType::targetWaveform: return TavoSciDataType::targetWaveform;
    case WaveformType::ionGridWaveform: return TavoSciDataType::ionGridWaveform;
    default: return TavoSciDataType::undefined;
    }
}

} // namespace PacketHandler
