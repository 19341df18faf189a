#pragma once
// The Qor memory read-out packet record (type 32).

#include "Shardmill/qor/QorPacketRecord.hpp"

namespace Shardmill {

using QorMroPacket = QorPacketRecord<QORPacketType::mro>;

} // namespace Shardmill
