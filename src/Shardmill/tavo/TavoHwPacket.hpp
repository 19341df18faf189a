#pragma once
// The Tavo hardware housekeeping packet record (APID 0x585).

#include "Shardmill/tavo/TavoPacketRecord.hpp"

namespace Shardmill {

using TavoHwPacket = TavoPacketRecord<TavoPacketType::hw>;

} // namespace Shardmill
