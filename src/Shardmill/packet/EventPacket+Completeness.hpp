#pragma once
// Whether the science packets gathered for one event form the whole event;
// shared by the Tavo and Ruma event assembly and asked by the event stage of
// the extractor before it builds an event.
//
// Packets that announce their event's fragment count (every family except
// the first two Tavo flight-software generations) are complete when all share
// the first packet's event number and their number is that count plus one
// for every packet flagged as one fragment of several. The first Tavo
// generations announce no count: the packet at fragment position 0 carries
// the event header, which tells the event's byte count, and the packets are
// complete when they share that packet's event number and their data lengths
// add up to exactly that count.

#include <memory>
#include <span>
#include <vector>

#include "Shardmill/packet/EventPacket.hpp"

namespace Shardmill {

bool isCompleteEvent(std::span<const EventPacket* const> packets);

} // namespace Shardmill
