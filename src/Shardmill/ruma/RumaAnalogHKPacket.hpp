#pragma once
// The Ruma analog housekeeping packet record (APID 0x561), decoded through the ADC channels.

#include "Shardmill/ruma/RumaPacketRecord.hpp"

namespace Shardmill {

using RumaAnalogHKPacket = RumaPacketRecord<RumaPacketType::analogHK>;

} // namespace Shardmill
