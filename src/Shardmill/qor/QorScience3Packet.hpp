#pragma once
// The Qor science-3 packet record (type 12); an event packet with neutral answers.

#include "Shardmill/qor/QorPacketRecord.hpp"

namespace Shardmill {

using QorScience3Packet = QorPacketRecord<QORPacketType::science3>;

} // namespace Shardmill
