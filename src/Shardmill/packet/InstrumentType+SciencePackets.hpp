#pragma once
// The science packets of an instrument among any packets: Tavo science data
// and science fetch packets, Ruma science transfer packets, and the Qor
// science packets (science 1 to 4 and the science-2 housekeeping, not the
// science-3 and science-4 housekeeping). Hek and unknown instruments have
// none. A packet has to report the instrument itself.

#include <span>
#include <vector>

#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/packet/Packet.hpp"

namespace Shardmill {

// The instrument's science packets, in input order.
std::vector<PacketPointer> sciencePackets(InstrumentType instrument, std::span<const PacketPointer> packets);

} // namespace Shardmill
