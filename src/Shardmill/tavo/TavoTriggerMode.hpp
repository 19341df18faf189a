#pragma once
// How one time-of-flight ADC of a Tavo instrument triggers (`EventTrigger`).

#include "Shardmill/packet/EventTrigger.hpp"

namespace Shardmill {
using TavoTriggerMode = EventTrigger<InstrumentType::tavo>::Mode;
} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::TavoTriggerMode> {
    static constexpr auto entries = Shardmill::EventTrigger<Shardmill::InstrumentType::tavo>::modeEntries;
};
