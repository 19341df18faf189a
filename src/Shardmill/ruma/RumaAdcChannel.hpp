#pragma once
// The 44 housekeeping ADC channels of the Ruma instrument, a type of its own
// with the cases, numbers, names and calibrations every instrument with the
// shared channel table has (`HousekeepingAdcChannels`).

#include "Shardmill/packet/InstrumentAdcChannel.hpp"

namespace Shardmill {
using RumaAdcChannel = HousekeepingAdcChannels<InstrumentType::ruma>::Channel;
} // namespace Shardmill
