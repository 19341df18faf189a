#pragma once
// The 44 housekeeping ADC channels of the Ruma instrument (`HousekeepingAdcChannels`).
// A decoded housekeeping item names its channel by mnemonic; the channel turns
// raw counts into volts, amperes and degrees Celsius.

#include "Shardmill/packet/InstrumentAdcChannel.hpp"

namespace Shardmill {
using RumaAdcChannel = HousekeepingAdcChannels<InstrumentType::ruma>::Channel;
template <>
struct AdcChannelFamily<RumaAdcChannel> {
    static constexpr InstrumentType instrument = InstrumentType::ruma;
};
} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::RumaAdcChannel> {
    static constexpr std::string_view name = "RumaAdcChannel";
    static constexpr auto entries = Shardmill::AdcChannelTable::enumEntries<Shardmill::RumaAdcChannel>();
};
