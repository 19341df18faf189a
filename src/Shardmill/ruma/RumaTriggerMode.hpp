#pragma once
// How one time-of-flight ADC of a Ruma instrument triggers (`EventTrigger`).

#include "Shardmill/packet/EventTrigger.hpp"

namespace Shardmill {
using RumaTriggerMode = EventTrigger<InstrumentType::ruma>::Mode;
} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::RumaTriggerMode> {
    static constexpr auto entries = Shardmill::EventTrigger<Shardmill::InstrumentType::ruma>::modeEntries;
};
