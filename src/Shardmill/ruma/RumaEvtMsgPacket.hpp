#pragma once
// The Ruma event message packet record (APID 0x58A).

#include "Shardmill/ruma/RumaPacketRecord.hpp"

namespace Shardmill {

using RumaEvtMsgPacket = RumaPacketRecord<RumaPacketType::evtmsg>;

} // namespace Shardmill
