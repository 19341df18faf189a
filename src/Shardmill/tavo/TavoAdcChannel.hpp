#pragma once
// The 44 housekeeping ADC channels of the Tavo instrument: the same channels,
// numbers, names and calibrations as the Ruma ones (`RumaAdcChannel`), as a
// type of its own. Stored as its integer raw value.

#include <cstdint>

#include "Shardmill/packet/InstrumentAdcChannel.hpp"

namespace Shardmill {

enum class TavoAdcChannel : int64_t {
    procChannel0 = 0,
    procChannel1 = 1,
    procChannel2 = 2,
    procChannel3 = 3,
    procChannel4 = 4,
    procChannel5 = 5,
    procChannel6 = 6,
    procChannel7 = 7,
    hvpsChannel0 = 8,
    hvpsChannel1 = 9,
    hvpsChannel2 = 10,
    hvpsChannel3 = 11,
    hvpsChannel4 = 12,
    hvpsChannel5 = 13,
    hvpsChannel6 = 14,
    hvpsChannel7 = 15,
    lvpsAdc0Channel0 = 16,
    lvpsAdc0Channel1 = 17,
    lvpsAdc0Channel2 = 18,
    lvpsAdc0Channel3 = 19,
    lvpsAdc0Channel4 = 20,
    lvpsAdc0Channel5 = 21,
    lvpsAdc0Channel6 = 22,
    lvpsAdc0Channel7 = 23,
    lvpsAdc1Channel0 = 24,
    lvpsAdc1Channel1 = 25,
    lvpsAdc1Channel2 = 26,
    lvpsAdc1Channel3 = 27,
    lvpsAdc1Channel4 = 28,
    lvpsAdc1Channel5 = 29,
    lvpsAdc1Channel6 = 30,
    lvpsAdc1Channel7 = 31,
    lvpsAdc2Channel0 = 32,
    lvpsAdc2Channel1 = 33,
    lvpsAdc2Channel2 = 34,
    lvpsAdc2Channel3 = 35,
    lvpsAdc2Channel4 = 36,
    lvpsAdc2Channel5 = 37,
    lvpsAdc2Channel6 = 38,
    lvpsAdc2Channel7 = 39,
    adc0q = 40,
    adc0i = 41,
    adc1q = 42,
    none = 1000,
};

template <>
struct AdcChannelFamily<TavoAdcChannel> {
    static constexpr InstrumentType instrument = InstrumentType::tavo;
};

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::TavoAdcChannel> {
    static constexpr std::string_view name = "TavoAdcChannel";
    static constexpr auto entries = Shardmill::AdcChannelTable::enumEntries<Shardmill::TavoAdcChannel>();
};
