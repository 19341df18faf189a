#pragma once
// The Qor memory read-out packet record (type 32).

#include "Shardmill/QorPacketRecord.hpp"

namespace Shardmill {

using QorMroPacket = QorPacketRecord<QORPacketType::mro>;

} // namespace Shardmill
