#pragma once
// The Qor science-2 packet record (type 8); an event packet with neutral answers.

#include "Shardmill/qor/QorPacketRecord.hpp"

namespace Shardmill {

using QorScience2Packet = QorPacketRecord<QORPacketType::science2>;

} // namespace Shardmill
