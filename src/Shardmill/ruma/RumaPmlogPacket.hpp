#pragma once
// The Ruma postmortem log packet record (APID 0x583).

#include "Shardmill/ruma/RumaPacketRecord.hpp"

namespace Shardmill {

using RumaPmlogPacket = RumaPacketRecord<RumaPacketType::pmlog>;

} // namespace Shardmill
