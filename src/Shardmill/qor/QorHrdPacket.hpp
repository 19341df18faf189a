#pragma once
// The Qor high-rate data packet record (type 4).

#include "Shardmill/qor/QorPacketRecord.hpp"

namespace Shardmill {

using QorHrdPacket = QorPacketRecord<QORPacketType::hrd>;

} // namespace Shardmill
