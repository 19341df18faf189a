#pragma once
// Writes Ruma telemetry packets for tests and benchmarks: the 6-byte time
// code, the body, the trailer sync word (little-endian) and the CRC-16 over
// the whole packet, inside a CCSDS packet; and the 32-byte metadata block of
// science transfer packets. Faults (wrong sync word, wrong CRC, a missing
// secondary-header flag) can be written on purpose.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace TelemetryWriter {

struct RumaPacketSpec {
    uint16_t apid = 0x585;
    uint16_t sequenceCount = 0;
    uint8_t sequenceFlag = 3;
    bool secondaryHeader = true;
    uint32_t seconds = 0;
    uint16_t subSeconds = 0;
    // Bytes after the time code and before the trailer.
    std::vector<uint8_t> body;
    // The sync word to write; by default the one the APID's kind expects.
    std::optional<uint16_t> sync;
    // Flip the CRC's low bit after computing it.
    bool corruptCRC = false;
};

// The expected trailer sync word of a Ruma APID (0x3333 for unknown ones).
uint16_t rumaSyncPattern(uint16_t apid);

// The whole packet: primary header, time code, body, sync word, CRC.
std::vector<uint8_t> rumaPacket(const RumaPacketSpec& spec);

// A packet whose data field is `field` followed by the sync word and the CRC
// (no time code is added: for packets too short to hold one).
std::vector<uint8_t> sealedRumaPacket(const RumaPacketSpec& spec, std::span<const uint8_t> field);

struct RumaMetadataSpec {
    uint32_t aid = 0;
    uint8_t dataType = 0;
    uint8_t dataContent = 0;
    bool isCompressed = false;
    bool isFragmented = false;
    bool isPacked = false;
    uint16_t eventNumber = 0;
    uint8_t category = 0;
    uint8_t quality = 0;
    uint16_t fragmentOffset = 0;
    uint16_t fswVersion = 9;
    uint32_t eventTime = 0;
    // Bytes 6 and 20 to 31, which readers skip.
    uint8_t filler = 0;
};

// The 32-byte metadata block of a science transfer packet.
std::vector<uint8_t> rumaMetadataBlock(const RumaMetadataSpec& spec);

// A science transfer packet (APID 0x590): metadata block, then payload.
std::vector<uint8_t> rumaSciencePacket(RumaPacketSpec spec, const RumaMetadataSpec& metadata,
                                       std::span<const uint8_t> payload);

// 32-bit words written big-endian (event header words, packed samples).
std::vector<uint8_t> bigEndianWords(std::span<const uint32_t> words);

// Housekeeping ADC counts as big-endian 16-bit words, as analog HK packets carry them.
std::vector<uint8_t> adcCounts(std::span<const uint16_t> counts);

} // namespace TelemetryWriter
