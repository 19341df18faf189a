#pragma once
// Writes CCSDS space packets for tests and benchmarks: the 6-octet primary
// header from its fields, then the data field. Packet families build their
// data fields (sync words, CRCs, metadata) in their own writer files and hand
// them to `ccsdsPacket`.

#include <cstdint>
#include <span>
#include <vector>

namespace TelemetryWriter {

struct PacketHeader {
    uint8_t versionNumber = 0;
    bool commanding = false;
    bool secondaryHeader = true;
    uint16_t apid = 0;            // 11 bits
    uint8_t sequenceFlag = 3;     // 2 bits: 3 is unsegmented
    uint16_t sequenceCount = 0;   // 14 bits
    // The header's data-length field; by default the data's size minus one.
    int32_t dataLengthOverride = -1;
};

// The primary header for a data field of `dataSize` octets.
std::vector<uint8_t> primaryHeader(const PacketHeader& header, std::size_t dataSize);

// Header and data. An empty data field is written with a data length of 0
// and one zero data octet, since a packet holds at least one.
std::vector<uint8_t> ccsdsPacket(const PacketHeader& header, std::span<const uint8_t> data);

// The first 16-bit word of a telemetry packet with secondary header: 0x0800 | APID.
constexpr uint16_t startWord(uint16_t apid) { return static_cast<uint16_t>(0x0800 | (apid & 0x7FF)); }

} // namespace TelemetryWriter
