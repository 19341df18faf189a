#pragma once
// The Tavo ADC register dump packet record (APID 0x58C).

#include "Shardmill/tavo/TavoPacketRecord.hpp"

namespace Shardmill {

using TavoAdcRegPacket = TavoPacketRecord<TavoPacketType::adcReg>;

} // namespace Shardmill
