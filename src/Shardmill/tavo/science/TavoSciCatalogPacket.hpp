#pragma once
// The Tavo science catalog packet record (APID 0x592): one chunk of the
// instrument's on-board catalog of processed events. Its data opens with a
// 48-byte chunk header (catalog AID, chunk and block number, item counts, the
// event numbers of the first and last event, overflow flag and noise-category
// threshold) and goes on with the event records: 4 bytes for a noise record
// (category at or above the noise category), 28 bytes for a processed one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Shardmill/processed/TavoProcessedEvent.hpp"
#include "Shardmill/tavo/science/TavoCatalogPacket.hpp"

namespace Shardmill {

class TavoSciCatalogPacket final : public TavoCatalogPacket {
public:
    static constexpr TavoPacketType kind = TavoPacketType::sciCatalog;
    // Bytes of the chunk header; the event records start here.
    static constexpr size_t chunkHeaderLength = 48;
    // Bytes the header reading needs.
    static constexpr size_t headerBytesRead = 44;

    // The record of a CCSDS packet after its trailer checks, with the chunk
    // header read from its data. Throws the trailer checks' errors,
    // `incompletePacket` for a data field too short for secondary header and
    // trailer, and `invalidCatalogHeader` for data too short for the header.
    explicit TavoSciCatalogPacket(const CCSDS& ccsds);
    // The record from field values, with the chunk header read from `data`
    // (also what the factory makes); throws `invalidCatalogHeader` for data
    // too short for the header.
    TavoSciCatalogPacket(const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag, int64_t sequenceCount,
                         int64_t length, std::vector<uint8_t> data, std::optional<double> packetGenerationTime,
                         uint32_t packetGenerationTimeSeconds, uint16_t packetGenerationTimeSubSeconds,
                         int64_t packetCount);
    // The record read from its keyed form; the chunk header is read again
    // from the decoded data, so a decoded chunk keeps its identity and counts.
    explicit TavoSciCatalogPacket(const Support::Decoder& decoder);

    // Reads the chunk header of `data` into the catalog fields; throws
    // `invalidCatalogHeader` when `data` holds fewer than 44 bytes, leaving
    // the fields as they were.
    void parseCatalogHeader();

    int64_t dataLength() const { return dataLength_; }
    void setDataLength(int64_t value) { dataLength_ = value; }
    int64_t firstItemIndex() const { return firstItemIndex_; }
    void setFirstItemIndex(int64_t value) { firstItemIndex_ = value; }
    int64_t blockNumber() const override { return blockNumber_; }
    void setBlockNumber(int64_t value) { blockNumber_ = value; }
    void setCatalogAID(int64_t value) { catalogAID_ = value; }
    void setNumberOfCatalogItems(int64_t value) { numberOfCatalogItems_ = value; }
    void setNumberOfPacketItems(int64_t value) { numberOfPacketItems_ = value; }
    void setChunkNumber(int64_t value) { chunkNumber_ = value; }
    uint16_t numberOfNoiseEvents() const { return numberOfNoiseEvents_; }
    uint16_t numberOfProcessedEvents() const { return numberOfProcessedEvents_; }
    uint16_t firstEventNumber() const { return firstEventNumber_; }
    uint16_t lastEventNumber() const { return lastEventNumber_; }
    bool isOverflown() const { return isOverflown_; }
    uint16_t noiseCategory() const { return noiseCategory_; }
    int64_t numberOfEvents() const { return int64_t{numberOfNoiseEvents_} + numberOfProcessedEvents_; }

    // CatalogPacket
    int64_t catalogAID() const override { return catalogAID_; }
    int64_t numberOfCatalogItems() const override { return numberOfCatalogItems_; }
    int64_t numberOfPacketItems() const override { return numberOfPacketItems_; }
    int64_t chunkNumber() const override { return chunkNumber_; }

    // TavoCatalogPacket
    bool isFirstChunk() const override { return chunkNumber_ == 0; }
    using TavoCatalogPacket::processedEvents;
    std::vector<TavoProcessedEvent> processedEvents(int64_t& timeStampOffset,
                                                    uint32_t& previousCoarseSeconds) const override;

    // Packet, TAVOPacket
    std::unique_ptr<Packet> clone() const override { return std::make_unique<TavoSciCatalogPacket>(*this); }

    // The common equality: the catalog fields take no part.
    friend bool operator==(const TavoSciCatalogPacket& a, const TavoSciCatalogPacket& b) { return a.equalFields(b); }

private:
    int64_t catalogAID_ = 0;
    int64_t numberOfCatalogItems_ = 0;
    int64_t numberOfPacketItems_ = 0;
    int64_t dataLength_ = 0;
    int64_t firstItemIndex_ = 0;
    int64_t chunkNumber_ = 0;
    int64_t blockNumber_ = 0;
    uint16_t numberOfNoiseEvents_ = 0;
    uint16_t numberOfProcessedEvents_ = 0;
    uint16_t firstEventNumber_ = 0;
    uint16_t lastEventNumber_ = 0;
    bool isOverflown_ = false;
    uint16_t noiseCategory_ = 0;
};

} // namespace Shardmill
