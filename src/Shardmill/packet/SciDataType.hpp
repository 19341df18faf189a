#pragma once
// The instrument-neutral kinds of science data an event's packets carry (the
// event header and each waveform channel). Each instrument family numbers
// them its own way; `dataTypeCode` gives the family's single-bit code (the
// mid-gain channel is 8 and the low-gain channel 4 in both families), and
// `packets` picks the packets of one kind from an event's packets. The
// application counts and sizes the packets of each channel with it. Coded as
// its raw value (0 to 9).

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Shardmill/base/InstrumentType.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace Shardmill {

enum class SciDataType : uint8_t {
    undefined,
    header,
    highGainWaveform,
    midGainWaveform,
    lowGainWaveform,
    targetWaveform,
    targetLowGainWaveform,
    targetHighGainWaveform,
    ionGridWaveform,
    velocityGridWaveform,
};

namespace SciDataTypes {

// The instrument's code for the kind; none for undefined, for a kind the
// instrument does not have, and for Qor, Hek and unknown instruments.
std::optional<int64_t> dataTypeCode(SciDataType type, InstrumentType instrument);
// True when the instrument's event packets can carry the kind.
bool isSupported(SciDataType type, InstrumentType instrument);

} // namespace SciDataTypes

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::SciDataType> {
    using T = Shardmill::SciDataType;
    static constexpr std::array<EnumEntry<T, uint8_t>, 10> entries{{
        {T::undefined, 0, "undefined"},
        {T::header, 1, "header"},
        {T::highGainWaveform, 2, "highGainWaveform"},
        {T::midGainWaveform, 3, "midGainWaveform"},
        {T::lowGainWaveform, 4, "lowGainWaveform"},
        {T::targetWaveform, 5, "targetWaveform"},
        {T::targetLowGainWaveform, 6, "targetLowGainWaveform"},
        {T::targetHighGainWaveform, 7, "targetHighGainWaveform"},
        {T::ionGridWaveform, 8, "ionGridWaveform"},
        {T::velocityGridWaveform, 9, "velocityGridWaveform"},
    }};
};
