#pragma once
// Writes Tavo telemetry for tests and benchmarks: science metadata blocks in
// the three layouts of the flight-software versions, data fields with the
// generation time, sync word and CRC-16 trailer, whole CCSDS packets of every
// Tavo kind, and science catalog chunks with noise and processed-event records.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace TelemetryWriter {

// The fields of a science metadata block. `version` picks the layout: 1 and 2
// the early layout, 3 and 4 the middle one, 5 and above the current one.
struct TavoMetadataFields {
    int version = 9;
    uint32_t aid = 0;
    uint8_t dataType = 0;
    uint8_t dataContent = 0;
    bool compressed = false;
    bool fragmented = false;
    bool packed = false;
    uint16_t eventNumber = 0;
    uint8_t category = 0;
    uint8_t quality = 0;
    uint16_t fragmentOffset = 0;
    uint32_t eventTime = 0;
    // Early layout only.
    uint32_t apid = 0x590;
    uint32_t pktCount = 0;
    // Early and middle layouts.
    uint16_t timestamp1 = 0;
    uint32_t timestamp2 = 0;
};

// The 32-byte metadata block in the layout of `fields.version`.
std::array<uint8_t, 32> tavoMetadataBlock(const TavoMetadataFields& fields);

// How a Tavo packet's trailer is written.
struct TavoTrailer {
    // The sync word stored in the trailer (low byte first); none for the
    // accountability data product, which carries the CRC alone.
    std::optional<uint16_t> sync;
    // XORed into the computed CRC before it is stored, to damage it.
    uint16_t crcError = 0;
};

// The sync word a Tavo packet of this APID carries; none for the ADP (0x581).
std::optional<uint16_t> tavoSyncWord(uint16_t apid);

struct TavoPacketSpec {
    uint16_t apid = 0x585;
    uint16_t sequenceCount = 0;
    uint8_t sequenceFlag = 3;
    uint32_t seconds = 0;
    uint16_t subSeconds = 0;
    // Everything between the secondary header and the trailer (for science
    // packets the metadata block and then the fragment).
    std::vector<uint8_t> payload;
    TavoTrailer trailer;
};

// The whole CCSDS packet: primary header, generation time, payload, sync word
// and CRC over header and data field.
std::vector<uint8_t> tavoPacket(const TavoPacketSpec& spec);

// A spec for `apid` with the trailer of its kind (right sync word, right CRC).
TavoPacketSpec tavoPacketSpec(uint16_t apid, std::vector<uint8_t> payload);

// A science packet payload: the metadata block followed by the fragment.
std::vector<uint8_t> tavoSciencePayload(const TavoMetadataFields& fields, std::span<const uint8_t> fragment);

// One event record of a science catalog chunk.
struct TavoCatalogRecord {
    uint8_t category = 0;       // 5 bits
    uint16_t lowResTimeStamp = 0;
    // A noise record: only these two amplitudes follow in its first word.
    uint8_t qtMaximumAmplitude = 0; // 6 bits
    uint8_t qiMaximumAmplitude = 0; // 5 bits
    // A processed record (category below the noise category): the six words
    // after the first one, and the first word's low 11 bits.
    uint16_t firstWordLowBits = 0; // 11 bits: peak count and peak 1 amplitude
    std::array<uint32_t, 6> words{};
};

// The catalog chunk header fields.
struct TavoCatalogHeader {
    uint32_t catalogAID = 0;
    uint32_t dataLength = 0;
    uint8_t chunkNumber = 0;    // 6 bits
    uint16_t blockNumber = 0;   // 10 bits
    uint32_t numberOfCatalogItems = 0;
    uint32_t numberOfPacketItems = 0;
    uint32_t firstItemIndex = 0;
    uint16_t numberOfNoiseEvents = 0;
    uint16_t numberOfProcessedEvents = 0;
    uint16_t firstEventNumber = 0;
    uint16_t lastEventNumber = 0;
    bool isOverflown = false;
    uint8_t noiseCategory = 0;  // 5 bits
};

// The 48-byte chunk header followed by the records; a record whose category
// is at or above the header's noise category is written as a 4-byte noise
// record, any other as a 28-byte processed record.
std::vector<uint8_t> tavoCatalogChunk(const TavoCatalogHeader& header, std::span<const TavoCatalogRecord> records);

// Appends `value` big-endian.
void appendBigEndian(std::vector<uint8_t>& bytes, uint32_t value, int octets);

} // namespace TelemetryWriter
