#pragma once
// The Tavo accountability data product; its trailer is the CRC alone packet record (APID 0x581).

#include "Shardmill/tavo/TavoPacketRecord.hpp"

namespace Shardmill {

using TavoAdpPacket = TavoPacketRecord<TavoPacketType::adp>;

} // namespace Shardmill
