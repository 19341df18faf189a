#pragma once
// The Ruma autonomy packet record (APID 0x560): no trailer checks; its data keeps the time code.

#include "Shardmill/ruma/RumaPacketRecord.hpp"

namespace Shardmill {

using RumaAutonomyPacket = RumaPacketRecord<RumaPacketType::autonomy>;

} // namespace Shardmill
