#pragma once
// What one Tavo science packet carries: the event header or one waveform
// channel. Read from byte 4 of the science metadata block; the raw value is a
// single bit (mid gain 0x08 and low gain 0x04 do not follow the case order).
// The catalog reader turns its processed-channel masks into sets of these.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "Support/core/values/Enumeration.hpp"

namespace Shardmill {

enum class TavoSciDataType {
    undefined,
    header,
    highGainWaveform,
    midGainWaveform,
    lowGainWaveform,
    velocityGridWaveform,
    targetWaveform,
    ionGridWaveform,
};

namespace TavoSciDataTypes {

std::optional<TavoSciDataType> fromRaw(uint8_t raw);
const std::vector<TavoSciDataType>& allCases();
// The data types whose bit is set in `mask`; only the low 8 bits count.
std::set<TavoSciDataType> types(int64_t mask);
// The sum of the raw values of `types`.
int64_t mask(const std::set<TavoSciDataType>& types);

} // namespace TavoSciDataTypes

uint8_t rawValue(TavoSciDataType type);
// The case name ("midGainWaveform").
std::string_view description(TavoSciDataType type);
// The short channel label ("Mid Gain TOF", "QV").
std::string_view channelLabel(TavoSciDataType type);

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::TavoSciDataType> {
    using T = Shardmill::TavoSciDataType;
    static constexpr std::array<EnumEntry<T, uint8_t>, 8> entries{{
        {T::undefined, 0x00, "undefined"},
        {T::header, 0x01, "header"},
        {T::highGainWaveform, 0x02, "highGainWaveform"},
        {T::midGainWaveform, 0x08, "midGainWaveform"},
        {T::lowGainWaveform, 0x04, "lowGainWaveform"},
        {T::velocityGridWaveform, 0x10, "velocityGridWaveform"},
        {T::targetWaveform, 0x20, "targetWaveform"},
        {T::ionGridWaveform, 0x40, "ionGridWaveform"},
    }};
};
