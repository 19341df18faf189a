#pragma once
// The Tavo analog dwell packet record (APID 0x589).

#include "Shardmill/tavo/TavoPacketRecord.hpp"

namespace Shardmill {

using TavoDwellPacket = TavoPacketRecord<TavoPacketType::dwell>;

} // namespace Shardmill
