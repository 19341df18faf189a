#pragma once
// The Tavo science fetch packet record (APID 0x591).

#include "Shardmill/tavo/science/TavoSciencePacket.hpp"

namespace Shardmill {

using TavoSciFetchPacket = TavoSciencePacket<TavoPacketType::sciFetch>;

} // namespace Shardmill
