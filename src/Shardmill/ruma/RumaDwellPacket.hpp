#pragma once
// The Ruma analog dwell packet record (APID 0x589).

#include "Shardmill/ruma/RumaPacketRecord.hpp"

namespace Shardmill {

using RumaDwellPacket = RumaPacketRecord<RumaPacketType::dwell>;

} // namespace Shardmill
