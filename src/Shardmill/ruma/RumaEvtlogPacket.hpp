#pragma once
// The Ruma event log packet record (APID 0x582).

#include "Shardmill/ruma/RumaPacketRecord.hpp"

namespace Shardmill {

using RumaEvtlogPacket = RumaPacketRecord<RumaPacketType::evtlog>;

} // namespace Shardmill
