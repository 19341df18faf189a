#pragma once
// The Tavo flash table packet record (APID 0x588).

#include "Shardmill/tavo/TavoPacketRecord.hpp"

namespace Shardmill {

using TavoTablePacket = TavoPacketRecord<TavoPacketType::ftable>;

} // namespace Shardmill
