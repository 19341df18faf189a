#pragma once
// The Ruma command log packet record (APID 0x584).

#include "Shardmill/ruma/RumaPacketRecord.hpp"

namespace Shardmill {

using RumaCmdlogPacket = RumaPacketRecord<RumaPacketType::cmdlog>;

} // namespace Shardmill
