#pragma once
// The Tavo health and analog housekeeping packet record (APID 0x580).

#include "Shardmill/tavo/TavoPacketRecord.hpp"

namespace Shardmill {

using TavoStatusPacket = TavoPacketRecord<TavoPacketType::status>;

} // namespace Shardmill
