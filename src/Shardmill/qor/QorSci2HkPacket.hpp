#pragma once
// The Qor science-2 housekeeping packet record (type 16); an event packet with neutral answers.

#include "Shardmill/qor/QorPacketRecord.hpp"

namespace Shardmill {

using QorSci2HkPacket = QorPacketRecord<QORPacketType::sci2hk>;

} // namespace Shardmill
