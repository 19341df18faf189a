#pragma once
// The Qor housekeeping packet record (type 2).

#include "Shardmill/qor/QorPacketRecord.hpp"

namespace Shardmill {

using QorHkPacket = QorPacketRecord<QORPacketType::hk>;

} // namespace Shardmill
