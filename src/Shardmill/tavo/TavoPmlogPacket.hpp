#pragma once
// The Tavo postmortem log packet record (APID 0x583).

#include "Shardmill/tavo/TavoPacketRecord.hpp"

namespace Shardmill {

using TavoPmlogPacket = TavoPacketRecord<TavoPacketType::pmlog>;

} // namespace Shardmill
