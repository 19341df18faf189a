#pragma once
// The Tavo command log packet record (APID 0x584).

#include "Shardmill/tavo/TavoPacketRecord.hpp"

namespace Shardmill {

using TavoCmdlogPacket = TavoPacketRecord<TavoPacketType::cmdlog>;

} // namespace Shardmill
