/*
 * Puts the secondary header in front of the user data and passes both on as the data field of a
 * CCSDS packet, which therefore counts those six bytes in its length.
 */
#include "TelemetryWriter/QorPacketWriter.hpp"

#include "TelemetryWriter/CCSDSPacketWriter.hpp"

namespace TelemetryWriter {

std::vector<uint8_t> qorSecondaryHeader(const QorPacketSpec& spec) {
    // The flags sit above the 5-bit block number: block 3 with blockError gives 0x23.
    return {
        static_cast<uint8_t>((spec.errorBlockId & 0x1F) | (spec.blockError ? 0x20 : 0) |
                             (spec.illegalApid ? 0x40 : 0) | (spec.illegalLength ? 0x80 : 0)),
        static_cast<uint8_t>(spec.seconds >> 24),
        static_cast<uint8_t>(spec.seconds >> 16),
        static_cast<uint8_t>(spec.seconds >> 8),
        static_cast<uint8_t>(spec.seconds),
        spec.thousandths,
    };
}

std::vector<uint8_t> qorPacket(const QorPacketSpec& spec) {
    std::vector<uint8_t> data = qorSecondaryHeader(spec);
    data.insert(data.end(), spec.data.begin(), spec.data.end());
    PacketHeader header;
    // Sets only the primary header's flag; the six bytes are written either way.
    header.secondaryHeader = spec.secondaryHeader;
    header.apid = spec.apid;
    header.sequenceFlag = spec.sequenceFlag;
    header.sequenceCount = spec.sequenceCount;
    return ccsdsPacket(header, data);
}

} // namespace TelemetryWriter
