#pragma once
// The packets of one event that carry a given kind of science data, for an
// instrument: the application counts and sizes the packets of each channel
// of an event with it.

#include <span>
#include <vector>

#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/packet/SciDataType.hpp"

namespace Shardmill::SciDataTypes {

// The instrument's science event packets (Tavo science data and fetch, Ruma
// science transfer) whose data-type code is the kind's, in input order;
// empty at once when the kind has no code for the instrument.
std::vector<PacketPointer> packets(SciDataType type, std::span<const PacketPointer> packets, InstrumentType instrument);

} // namespace Shardmill::SciDataTypes
