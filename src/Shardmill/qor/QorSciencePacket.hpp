#pragma once
// The Qor science packet record (type 1); an event packet with neutral answers.

#include "Shardmill/qor/QorPacketRecord.hpp"

namespace Shardmill {

using QorSciencePacket = QorPacketRecord<QORPacketType::science>;

} // namespace Shardmill
