#pragma once
// The Ruma flash table packet record (APID 0x588).

#include "Shardmill/ruma/RumaPacketRecord.hpp"

namespace Shardmill {

using RumaTablePacket = RumaPacketRecord<RumaPacketType::ftable>;

} // namespace Shardmill
