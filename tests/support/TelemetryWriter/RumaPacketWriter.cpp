/*
 * Builds Ruma packets from the inside out: metadata and payload form a body, the time code goes in
 * front of it, and the sync word and CRC close the data field. All packets end up in the sealing
 * step, which is the one place where the trailer and the primary header are made. The remaining
 * functions turn words, counts and metadata fields into the big-endian bytes that serve as payload
 * or body.
 */
#include "TelemetryWriter/RumaPacketWriter.hpp"

#include "Shardmill/framing/CRC16.hpp"
#include "TelemetryWriter/CCSDSPacketWriter.hpp"

namespace TelemetryWriter {

namespace {
// Emits the lowest `width` bytes of the value, highest first: 0x0102 with width 2 gives 01 02. The
// shift is signed so that the loop can end by going below zero.
void putBigEndian(std::vector<uint8_t>& bytes, uint64_t value, int width) {
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}
} // namespace

uint16_t rumaSyncPattern(uint16_t apid) {
    switch (apid) {
    case 0x560: return 0x0000;
    case 0x561: return 0x5555;
    case 0x582: return 0x2222;
    case 0x583: return 0x1111;
    case 0x584: return 0x8888;
    case 0x585: return 0x9999;
    case 0x586: return 0xAAAA;
    case 0x587: case 0x588: case 0x589: return 0x7777;
    default: return 0x3333;
    }
}

std::vector<uint8_t> sealedRumaPacket(const RumaPacketSpec& spec, std::span<const uint8_t> field) {
    std::vector<uint8_t> data(field.begin(), field.end());
    const uint16_t sync = spec.sync.value_or(rumaSyncPattern(spec.apid));
    // The low byte goes first, unlike the other fields: a sync word of 0x1234 is written as 34 12.
    data.push_back(static_cast<uint8_t>(sync & 0xFF));
    data.push_back(static_cast<uint8_t>(sync >> 8));
    // These two bytes hold the place of the CRC, so that the data size given to the primary header
    // is already the final one.
    data.push_back(0);
    data.push_back(0);

    PacketHeader header;
    header.secondaryHeader = spec.secondaryHeader;
    header.apid = spec.apid;
    header.sequenceFlag = spec.sequenceFlag;
    header.sequenceCount = spec.sequenceCount;
    const auto primary = primaryHeader(header, data.size());
    // The checksum of the primary header is carried on over the data field, leaving out the two
    // CRC bytes themselves.
    uint16_t crc = Shardmill::CRC16::update(Shardmill::CRC16::checksum(primary), {data.data(), data.size() - 2});
    if (spec.corruptCRC) crc ^= 0x0001;
    data[data.size() - 2] = static_cast<uint8_t>(crc >> 8);
    data[data.size() - 1] = static_cast<uint8_t>(crc & 0xFF);
    return ccsdsPacket(header, data);
}

std::vector<uint8_t> rumaPacket(const RumaPacketSpec& spec) {
    std::vector<uint8_t> field;
    field.reserve(6 + spec.body.size());
    putBigEndian(field, spec.seconds, 4);
    putBigEndian(field, spec.subSeconds, 2);
    field.insert(field.end(), spec.body.begin(), spec.body.end());
    return sealedRumaPacket(spec, field);
}

std::vector<uint8_t> rumaMetadataBlock(const RumaMetadataSpec& spec) {
    std::vector<uint8_t> block;
    block.reserve(32);
    putBigEndian(block, spec.aid, 4);
    block.push_back(spec.dataType);
    block.push_back(spec.dataContent);
    block.push_back(spec.filler);
    // Compressed, fragmented and packed are bits 0, 1 and 2, so a compressed later fragment
    // carries 0x03.
    block.push_back(static_cast<uint8_t>((spec.isCompressed ? 0x01 : 0) | (spec.isFragmented ? 0x02 : 0) |
                                         (spec.isPacked ? 0x04 : 0)));
    putBigEndian(block, spec.eventNumber, 2);
    block.push_back(spec.category);
    block.push_back(spec.quality);
    putBigEndian(block, spec.fragmentOffset, 2);
    putBigEndian(block, spec.fswVersion, 2);
    putBigEndian(block, spec.eventTime, 4);
    // The fields above fill 20 bytes; the other 12 take the filler value.
    block.resize(32, spec.filler);
    return block;
}

std::vector<uint8_t> rumaSciencePacket(RumaPacketSpec spec, const RumaMetadataSpec& metadata,
                                       std::span<const uint8_t> payload) {
    // The spec is a copy, so replacing its APID and body leaves the caller's untouched. Without an
    // explicit sync word, this APID takes the default pattern 0x3333.
    spec.apid = 0x590;
    spec.body = rumaMetadataBlock(metadata);
    spec.body.insert(spec.body.end(), payload.begin(), payload.end());
    return rumaPacket(spec);
}

std::vector<uint8_t> bigEndianWords(std::span<const uint32_t> words) {
    std::vector<uint8_t> bytes;
    bytes.reserve(words.size() * 4);
    for (uint32_t word : words) putBigEndian(bytes, word, 4);
    return bytes;
}

std::vector<uint8_t> adcCounts(std::span<const uint16_t> counts) {
    std::vector<uint8_t> bytes;
    bytes.reserve(counts.size() * 2);
    for (uint16_t count : counts) putBigEndian(bytes, count, 2);
    return bytes;
}

} // namespace TelemetryWriter
