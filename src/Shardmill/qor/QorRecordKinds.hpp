#pragma once
// The Qor record classes, one per packet type that has records, in the order
// of the packet types: what the factory makes for a type number.

#include "Shardmill/packet/RecordKinds.hpp"
#include "Shardmill/qor/QorHkPacket.hpp"
#include "Shardmill/qor/QorHrdPacket.hpp"
#include "Shardmill/qor/QorMroPacket.hpp"
#include "Shardmill/qor/QorSci2HkPacket.hpp"
#include "Shardmill/qor/QorScience2Packet.hpp"
#include "Shardmill/qor/QorScience3Packet.hpp"
#include "Shardmill/qor/QorSciencePacket.hpp"

namespace Shardmill {

using QorRecordKinds = RecordKinds<QORPacket, QorSciencePacket, QorHkPacket, QorHrdPacket, QorScience2Packet,
                                   QorScience3Packet, QorSci2HkPacket, QorMroPacket>;

} // namespace Shardmill
