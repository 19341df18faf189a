#pragma once
// The Ruma hardware housekeeping packet record (APID 0x585).

#include "Shardmill/ruma/RumaPacketRecord.hpp"

namespace Shardmill {

using RumaHwPacket = RumaPacketRecord<RumaPacketType::hw>;

} // namespace Shardmill
