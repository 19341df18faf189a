#pragma once
// Writes Qor telemetry packets for tests and benchmarks: the 6-byte secondary
// header (error flags, whole seconds, thousandths) and the user data, inside a
// CCSDS packet. Qor packets have no trailer.

#include <cstdint>
#include <vector>

namespace TelemetryWriter {

struct QorPacketSpec {
    uint16_t apid = 0x6C2; // prefix 27, type 2 (HK)
    uint16_t sequenceCount = 0;
    uint8_t sequenceFlag = 3;
    bool secondaryHeader = true;
    uint8_t errorBlockId = 0; // 5 bits
    bool blockError = false;
    bool illegalApid = false;
    bool illegalLength = false;
    uint32_t seconds = 0;
    uint8_t thousandths = 0;
    std::vector<uint8_t> data;
};

// The secondary header's six bytes.
std::vector<uint8_t> qorSecondaryHeader(const QorPacketSpec& spec);

// The whole packet: primary header, secondary header, data.
std::vector<uint8_t> qorPacket(const QorPacketSpec& spec);

} // namespace TelemetryWriter
