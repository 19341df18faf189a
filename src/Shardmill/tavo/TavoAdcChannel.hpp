#pragma once
// The 44 housekeeping ADC channels of the Tavo instrument (`HousekeepingAdcChannels`).
// A decoded housekeeping item names its channel by mnemonic; the channel turns
// raw counts into volts, amperes and degrees Celsius.

#include "Shardmill/packet/InstrumentAdcChannel.hpp"

namespace Shardmill {
using TavoAdcChannel = HousekeepingAdcChannels<InstrumentType::tavo>::Channel;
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
