#pragma once
// The Tavo event log packet record (APID 0x582).

#include "Shardmill/tavo/TavoPacketRecord.hpp"

namespace Shardmill {

using TavoEvtlogPacket = TavoPacketRecord<TavoPacketType::evtlog>;

} // namespace Shardmill
