#pragma once
// The kind of event data one Ruma science transfer packet carries (byte 4 of
// its metadata block): the event header or the samples of one waveform
// channel. Stored as its raw value. Note mid gain is 8 and low gain 4.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace Shardmill {

enum class RumaSciDataType {
    undefined,
    header,
    highGainWaveform,
    midGainWaveform,
    lowGainWaveform,
    targetLowGainWaveform,
    targetHighGainWaveform,
    ionGridWaveform,
};

// The raw value (0, 1, 2, 8, 4, 16, 32, 64).
uint8_t rawValue(RumaSciDataType type);
// The case name ("midGainWaveform").
std::string_view description(RumaSciDataType type);
// The short channel label ("Mid Gain TOF", "Low Gain QT").
std::string_view channelLabel(RumaSciDataType type);

namespace RumaSciDataTypes {
// The case whose raw value is `raw`; none for any other byte.
std::optional<RumaSciDataType> fromRawValue(int64_t raw);
} // namespace RumaSciDataTypes

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::RumaSciDataType> {
    using T = Shardmill::RumaSciDataType;
    static constexpr std::array<EnumEntry<T, int64_t>, 8> entries{{
        {T::undefined, 0, "undefined"},
        {T::header, 0x01, "header"},
        {T::highGainWaveform, 0x02, "highGainWaveform"},
        {T::midGainWaveform, 0x08, "midGainWaveform"},
        {T::lowGainWaveform, 0x04, "lowGainWaveform"},
        {T::targetLowGainWaveform, 0x10, "targetLowGainWaveform"},
        {T::targetHighGainWaveform, 0x20, "targetHighGainWaveform"},
        {T::ionGridWaveform, 0x40, "ionGridWaveform"},
    }};
};
