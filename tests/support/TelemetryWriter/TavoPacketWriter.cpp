/*
 * Builds packets from the inside out. tavoMetadataBlock lays fields at fixed offsets,
 * tavoSciencePayload puts the fragment behind them, tavoPacketSpec pairs a payload with the sync
 * word of its APID, and tavoPacket adds time, trailer, CRC and header. tavoCatalogChunk makes
 * another kind of payload that enters a spec the same way. The functions keep no state between
 * calls, so sequence counts and times are the caller's to fill in.
 */
#include "TelemetryWriter/TavoPacketWriter.hpp"

#include "Shardmill/framing/CRC16.hpp"
#include "TelemetryWriter/CCSDSPacketWriter.hpp"

namespace TelemetryWriter {

namespace {

// Overwrites in place, high byte first, without a range check, so `at + octets` must stay within
// the block.
void put(std::span<uint8_t> block, size_t at, uint32_t value, int octets) {
    for (int i = 0; i < octets; ++i) block[at + i] = static_cast<uint8_t>(value >> (8 * (octets - 1 - i)));
}

} // namespace

// `octets` must be 1 to 4. Higher bytes of the value are dropped: 0x12345 in 2 octets gives 23 45.
void appendBigEndian(std::vector<uint8_t>& bytes, uint32_t value, int octets) {
    for (int i = octets - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::array<uint8_t, 32> tavoMetadataBlock(const TavoMetadataFields& f) {
    std::array<uint8_t, 32> block{};
    // The early layout shares no offsets with the later ones beyond this point, hence the early
    // return. Bytes 8-9, 16-17 and 28-31 stay zero.
    if (f.version <= 2) {
        put(block, 0, f.apid, 4);
        put(block, 4, f.aid, 4);
        put(block, 10, f.timestamp1, 2);
        put(block, 12, f.timestamp2, 4);
        put(block, 18, f.eventNumber, 2);
        put(block, 20, f.pktCount, 4);
        put(block, 24, static_cast<uint32_t>(f.version), 4);
        return block;
    }
    put(block, 0, f.aid, 4);
    block[4] = f.dataType;
    block[5] = f.dataContent;
    // The packed bit exists from version 5 on. Compressed and packed data gives 0x05 in version 9
    // but 0x01 in version 4.
    block[7] = static_cast<uint8_t>((f.compressed ? 0x01 : 0) | (f.fragmented ? 0x02 : 0) |
                                    (f.version >= 5 && f.packed ? 0x04 : 0));
    put(block, 8, f.eventNumber, 2);
    if (f.version <= 4) {
        put(block, 10, f.timestamp1, 2);
        block[12] = static_cast<uint8_t>(f.fragmentOffset & 0xFF); // little-endian in this layout
        block[13] = static_cast<uint8_t>(f.fragmentOffset >> 8);
        put(block, 16, f.timestamp2, 4);
    } else {
        block[10] = f.category;
        block[11] = f.quality;
        // The same two bytes as in the middle layout, but high byte first: offset 0x1234 is 12 34
        // here and 34 12 there.
        put(block, 12, f.fragmentOffset, 2);
        put(block, 16, f.eventTime, 4);
    }
    put(block, 14, static_cast<uint32_t>(f.version), 2);
    return block;
}

std::optional<uint16_t> tavoSyncWord(uint16_t apid) {
    switch (apid) {
    case 0x580: return 0x5555;
    // An empty result makes tavoPacket leave out the two sync bytes altogether.
    case 0x581: return std::nullopt;
    case 0x582: return 0x2222;
    case 0x583: return 0x1111;
    case 0x584: return 0x8888;
    case 0x585: return 0x9999;
    case 0x586: return 0xAAAA;
    case 0x58A:
    case 0x58C:
    case 0x590:
    case 0x591: return 0x3333;
    default: return 0x7777;
    }
}

std::vector<uint8_t> tavoPacket(const TavoPacketSpec& spec) {
    std::vector<uint8_t> data;
    appendBigEndian(data, spec.seconds, 4);
    appendBigEndian(data, spec.subSeconds, 2);
    data.insert(data.end(), spec.payload.begin(), spec.payload.end());
    if (spec.trailer.sync) {
        data.push_back(static_cast<uint8_t>(*spec.trailer.sync & 0xFF));
        data.push_back(static_cast<uint8_t>(*spec.trailer.sync >> 8));
    }
    PacketHeader header;
    header.apid = spec.apid;
    header.sequenceCount = spec.sequenceCount;
    header.sequenceFlag = spec.sequenceFlag;
    // The CRC also covers the primary header, so the header is built first, from a size that
    // already counts the two CRC bytes not yet appended. A 10-byte payload with a sync word gives
    // 6 + 10 + 2 + 2 = 20.
    const auto primary = primaryHeader(header, data.size() + 2);
    uint16_t crc = Shardmill::CRC16::update(Shardmill::CRC16::checksum(primary), data);
    // Zero leaves the CRC intact; any set bit flips the same bit of the stored value.
    crc ^= spec.trailer.crcError;
    appendBigEndian(data, crc, 2);
    return ccsdsPacket(header, data);
}

TavoPacketSpec tavoPacketSpec(uint16_t apid, std::vector<uint8_t> payload) {
    // Time, sequence count and sequence flag keep their defaults until the caller sets them.
    TavoPacketSpec spec;
    spec.apid = apid;
    spec.payload = std::move(payload);
    spec.trailer.sync = tavoSyncWord(apid);
    return spec;
}

std::vector<uint8_t> tavoSciencePayload(const TavoMetadataFields& fields, std::span<const uint8_t> fragment) {
    const auto block = tavoMetadataBlock(fields);
    std::vector<uint8_t> payload(block.begin(), block.end());
    payload.insert(payload.end(), fragment.begin(), fragment.end());
    return payload;
}

std::vector<uint8_t> tavoCatalogChunk(const TavoCatalogHeader& h, std::span<const TavoCatalogRecord> records) {
    // The counts and event numbers are written as the header gives them, not derived from
    // `records`, so the caller must keep the two in step.
    std::vector<uint8_t> chunk;
    appendBigEndian(chunk, h.catalogAID, 4);
    appendBigEndian(chunk, 0, 4);
    appendBigEndian(chunk, h.dataLength, 4);
    appendBigEndian(chunk, 0, 4);
    // Chunk number in bits 0-5, block number in bits 6-15: chunk 5 of block 2 gives 5 + 128 =
    // 0x85.
    appendBigEndian(chunk, (h.chunkNumber & 0x3Fu) | (h.blockNumber & 0x3FFu) << 6, 4);
    appendBigEndian(chunk, h.numberOfCatalogItems, 4);
    appendBigEndian(chunk, h.numberOfPacketItems, 4);
    appendBigEndian(chunk, h.firstItemIndex, 4);
    appendBigEndian(chunk, h.numberOfNoiseEvents, 2);
    appendBigEndian(chunk, h.numberOfProcessedEvents, 2);
    appendBigEndian(chunk, h.lastEventNumber, 2);
    appendBigEndian(chunk, h.firstEventNumber, 2);
    appendBigEndian(chunk, 0, 2);
    appendBigEndian(chunk, (h.noiseCategory & 0x1Fu) | (h.isOverflown ? 0x20u : 0u), 2);
    appendBigEndian(chunk, 0, 4);
    for (const auto& r : records) {
        // Both record kinds share the category in bits 27-31 and the time in bits 11-26; category
        // 3 at time 1 gives 0x18000800. The low 11 bits depend on the kind.
        uint32_t w0 = static_cast<uint32_t>(r.category & 0x1F) << 27 | static_cast<uint32_t>(r.lowResTimeStamp) << 11;
        if (r.category >= h.noiseCategory) {
            w0 |= static_cast<uint32_t>(r.qtMaximumAmplitude & 0x3F) << 5 | (r.qiMaximumAmplitude & 0x1Fu);
            appendBigEndian(chunk, w0, 4);
        } else {
            w0 |= r.firstWordLowBits & 0x7FFu;
            appendBigEndian(chunk, w0, 4);
            for (uint32_t word : r.words) appendBigEndian(chunk, word, 4);
        }
    }
    return chunk;
}

} // namespace TelemetryWriter
