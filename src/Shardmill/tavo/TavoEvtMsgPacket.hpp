#pragma once
// The Tavo event message packet record (APID 0x58A).

#include "Shardmill/tavo/TavoPacketRecord.hpp"

namespace Shardmill {

using TavoEvtMsgPacket = TavoPacketRecord<TavoPacketType::evtmsg>;

} // namespace Shardmill
