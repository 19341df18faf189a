#pragma once
// The Ruma ADC register dump packet record (APID 0x58C); its keyed form has no real-number generation time.

#include "Shardmill/ruma/RumaPacketRecord.hpp"

namespace Shardmill {

using RumaAdcRegPacket = RumaPacketRecord<RumaPacketType::adcReg>;

} // namespace Shardmill
