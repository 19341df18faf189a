#pragma once
// Which channels triggered a Tavo event, from the event header (`EventTrigger`).
// `Support::fromRaw` gives none outside 0-15.

#include "Shardmill/packet/EventTrigger.hpp"

namespace Shardmill {
using TavoTriggerID = EventTrigger<InstrumentType::tavo>::ID;
} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::TavoTriggerID> {
    static constexpr auto entries = Shardmill::EventTrigger<Shardmill::InstrumentType::tavo>::idEntries;
};
