#pragma once
// The Tavo science data (science transfer) packet record (APID 0x590).

#include "Shardmill/tavo/science/TavoSciencePacket.hpp"

namespace Shardmill {

using TavoSciDataPacket = TavoSciencePacket<TavoPacketType::sciData>;

} // namespace Shardmill
