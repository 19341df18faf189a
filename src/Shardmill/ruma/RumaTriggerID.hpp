#pragma once
// Which channels triggered a Ruma event, from the event header (`EventTrigger`).
// `Support::fromRaw` gives none outside 0-15.

#include "Shardmill/packet/EventTrigger.hpp"

namespace Shardmill {
using RumaTriggerID = EventTrigger<InstrumentType::ruma>::ID;
} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::RumaTriggerID> {
    static constexpr auto entries = Shardmill::EventTrigger<Shardmill::InstrumentType::ruma>::idEntries;
};
