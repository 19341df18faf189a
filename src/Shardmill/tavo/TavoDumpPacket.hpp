#pragma once
// The Tavo memory dump packet record (APID 0x587).

#include "Shardmill/tavo/TavoPacketRecord.hpp"

namespace Shardmill {

using TavoDumpPacket = TavoPacketRecord<TavoPacketType::dump>;

} // namespace Shardmill
