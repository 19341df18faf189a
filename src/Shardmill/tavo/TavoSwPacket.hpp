#pragma once
// The Tavo software housekeeping packet record (APID 0x586).

#include "Shardmill/tavo/TavoPacketRecord.hpp"

namespace Shardmill {

using TavoSwPacket = TavoPacketRecord<TavoPacketType::sw>;

} // namespace Shardmill
