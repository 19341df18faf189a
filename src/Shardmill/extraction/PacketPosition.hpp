#pragma once
// Where a packet lies in its telemetry file: its number in reading order
// (from 1) and the offset of its first byte, framing included. The extractor
// names with it the packet a read failed on.

#include <cstdint>

namespace Shardmill {

struct PacketPosition {
    int64_t packetNumber = 0;
    int64_t byteOffset = 0;
    friend bool operator==(const PacketPosition&, const PacketPosition&) = default;
};

} // namespace Shardmill
