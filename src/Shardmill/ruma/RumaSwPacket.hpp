#pragma once
// The Ruma software housekeeping packet record (APID 0x586).

#include "Shardmill/ruma/RumaPacketRecord.hpp"

namespace Shardmill {

using RumaSwPacket = RumaPacketRecord<RumaPacketType::sw>;

} // namespace Shardmill
