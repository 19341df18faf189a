#pragma once
// The Tavo science summary (catalog list) packet record (APID 0x58B).

#include "Shardmill/tavo/TavoPacketRecord.hpp"

namespace Shardmill {

using TavoCatalogListPacket = TavoPacketRecord<TavoPacketType::catalogList>;

} // namespace Shardmill
