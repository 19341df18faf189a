/*
 * Builds a science catalog packet from a CCSDS packet, from field values or from a decoder. The
 * constructors fill the common packet fields first and then parse the chunk header, because the
 * parsing reads the data those fields hold. The catalog fields are thus derived from the data, and
 * the event records behind the header are not checked here.
 */
#include "Shardmill/tavo/science/TavoSciCatalogPacket.hpp"

#include <fmt/format.h>

#include "Shardmill/base/ShardmillError.hpp"

namespace Shardmill {

namespace {

uint32_t be32(std::span<const uint8_t> b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

uint16_t be16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

} // namespace

TavoSciCatalogPacket::TavoSciCatalogPacket(const CCSDS& ccsds) : TavoCatalogPacket(kind) {
    construct(ccsds);
    parseCatalogHeader();
}

TavoSciCatalogPacket::TavoSciCatalogPacket(const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                           int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                           std::optional<double> packetGenerationTime,
                                           uint32_t packetGenerationTimeSeconds,
                                           uint16_t packetGenerationTimeSubSeconds, int64_t packetCount)
    : TavoCatalogPacket(kind, uuid, sequenceFlag, sequenceCount, length, std::move(data), packetGenerationTime,
                        packetGenerationTimeSeconds, packetGenerationTimeSubSeconds, packetCount) {
    parseCatalogHeader();
}

TavoSciCatalogPacket::TavoSciCatalogPacket(const Support::Decoder& decoder)
    : TavoCatalogPacket(kind, decoder.keyedContainer()) {
    parseCatalogHeader();
}

void TavoSciCatalogPacket::parseCatalogHeader() {
    const auto& d = data();
    // Guards the unchecked reads below, the last of which takes bytes 42 and 43; throwing before
    // the first assignment keeps the old field values.
    if (d.size() < headerBytesRead)
        throw ShardmillError::invalidCatalogHeader(
            fmt::format("the chunk holds {} bytes, its header needs {}", d.size(), headerBytesRead));
    catalogAID_ = be32(d, 0);
    dataLength_ = be32(d, 8);
    const uint32_t chunk = be32(d, 16);
    // The low 6 bits are the chunk and the next 10 the block: 0x83 is chunk 3 of block 2.
    chunkNumber_ = chunk & 0x3F;
    blockNumber_ = (chunk >> 6) & 0x3FF;
    numberOfCatalogItems_ = be32(d, 20);
    numberOfPacketItems_ = be32(d, 24);
    firstItemIndex_ = be32(d, 28);
    numberOfNoiseEvents_ = be16(d, 32);
    numberOfProcessedEvents_ = be16(d, 34);
    lastEventNumber_ = be16(d, 36);
    firstEventNumber_ = be16(d, 38);
    const uint16_t flags = be16(d, 42);
    // Five bits wide like the category in an event record, so the two compare directly.
    noiseCategory_ = flags & 0x1F;
    isOverflown_ = (flags & 0x20) != 0;
}

} // namespace Shardmill
