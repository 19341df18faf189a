/*
 * Builds a packet by packing the header fields into six octets and appending the data to them.
 */
#include "TelemetryWriter/CCSDSPacketWriter.hpp"

namespace TelemetryWriter {

std::vector<uint8_t> primaryHeader(const PacketHeader& h, std::size_t dataSize) {
    // The field holds the size minus one: 10 octets give 9. An override of 0 or more replaces it,
    // even when it contradicts the data; a negative one means none.
    const uint16_t dataLength = h.dataLengthOverride >= 0 ? static_cast<uint16_t>(h.dataLengthOverride)
                                                          : static_cast<uint16_t>(dataSize == 0 ? 0 : dataSize - 1);
    // Fields wider than their place are masked, not rejected: an APID of 0x0801 is written as
    // 0x001.
    return {
        static_cast<uint8_t>((h.versionNumber & 0x07) << 5 | (h.commanding ? 0x10 : 0) | (h.secondaryHeader ? 0x08 : 0) |
                             ((h.apid >> 8) & 0x07)),
        static_cast<uint8_t>(h.apid & 0xFF),
        static_cast<uint8_t>((h.sequenceFlag & 0x03) << 6 | ((h.sequenceCount >> 8) & 0x3F)),
        static_cast<uint8_t>(h.sequenceCount & 0xFF),
        static_cast<uint8_t>(dataLength >> 8),
        static_cast<uint8_t>(dataLength & 0xFF),
    };
}

std::vector<uint8_t> ccsdsPacket(const PacketHeader& header, std::span<const uint8_t> data) {
    std::vector<uint8_t> octets = primaryHeader(header, data.size());
    if (data.empty())
        octets.push_back(0);
    else
        octets.insert(octets.end(), data.begin(), data.end());
    return octets;
}

} // namespace TelemetryWriter
