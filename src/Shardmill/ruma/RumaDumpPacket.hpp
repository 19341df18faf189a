#pragma once
// The Ruma memory dump packet record (APID 0x587).

#include "Shardmill/ruma/RumaPacketRecord.hpp"

namespace Shardmill {

using RumaDumpPacket = RumaPacketRecord<RumaPacketType::dump>;

} // namespace Shardmill
