#pragma once
// The record of one Ruma science transfer packet (APID 0x590): one piece of an
// event, either the event header or a stretch of one waveform channel's
// samples. After the 6-byte time code comes the 32-byte metadata block, then
// the payload (the record's `data`), then the trailer. The record answers the
// questions by which the event assembly groups, orders and merges the pieces.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Shardmill/packet/EventPacket.hpp"
#include "Shardmill/ruma/RumaEventPacketData.hpp"
#include "Shardmill/ruma/RumaPacket.hpp"
#include "Shardmill/ruma/RumaPacketMetadata.hpp"
#include "Shardmill/packet/SciencePacketHeader.hpp"

namespace Shardmill {

struct RumaEventHeader;

class RumaSciDataPacket final : public RumaPacket,
                                public EventPacket,
                                public SciencePacketHeader,
                                public RumaEventPacketData {
public:
    static constexpr RumaPacketType kind = RumaPacketType::sciData;
    // Bytes of an event header at the front of the first fragment's data.
    static constexpr size_t eventHeaderLength = 260;

    // The record of a CCSDS packet. The metadata block is checked first
    // (`unsupportedFSW`, `wrongDataType`), then the sync word and the CRC; a
    // data field too short for time code, metadata block and trailer throws
    // `incompletePacket`. The payload starts after the metadata block (byte 38)
    // whatever the secondary-header flag says.
    explicit RumaSciDataPacket(const CCSDS& ccsds);

    // The memberwise record; `data` is the metadata block followed by the
    // payload (what `payload()` gives). Throws the metadata block's errors, or
    // `incompletePacket` when `data` is shorter than the block.
    RumaSciDataPacket(const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag, int64_t sequenceCount,
                      int64_t length, std::span<const uint8_t> data, std::optional<double> packetGenerationTime,
                      uint32_t packetGenerationTimeSeconds, uint16_t packetGenerationTimeSubSeconds,
                      int64_t packetCount);

    // The record of a project document's keyed form ("metaData" required); it
    // has no header until `loadHeader()`.
    explicit RumaSciDataPacket(const Support::Decoder& decoder);
    void encode(Support::Encoder& encoder) const override;

    const RumaPacketMetadata& metaData() const { return metaData_; }
    void setMetaData(RumaPacketMetadata metaData) { metaData_ = std::move(metaData); }
    // The decoded event header: present for header packets whose data holds one.
    const RumaEventHeader* header() const { return header_.get(); }

    // Packet
    std::unique_ptr<Packet> clone() const override { return std::make_unique<RumaSciDataPacket>(*this); }
    InstrumentType instrumentType() const override { return InstrumentType::ruma; }
    // The metadata block's bytes followed by `data`.
    std::vector<uint8_t> payload() const override;
    std::string description() const override;
    void appendDescription(std::string& line) const override;

    // RumaPacket
    bool checksSync() const override { return true; }
    bool checksCRC() const override { return true; }

    // SciencePacketHeader: decodes the header from `data` when the data type
    // says it is one and it has not been decoded yet.
    void loadHeader() override;

    // EventPacket
    int64_t eventNumber() const override { return metaData_.eventNumber; }
    std::optional<int64_t> expectedEventDataLength() const override;
    std::span<const uint8_t> eventData() const override;
    int64_t dataLength() const override { return static_cast<int64_t>(data().size()); }
    EventKey eventKey() const override { return {metaData_.eventNumber, metaData_.aid}; }
    std::optional<int64_t> expectedFragmentCount() const override { return metaData_.dataContent.memberCount(); }
    int64_t dataTypeValue() const override { return Shardmill::rawValue(metaData_.dataType); }
    bool isFragmented() const override { return metaData_.isFragmented; }
    int64_t fragmentOffset() const override { return metaData_.fragmentOffset; }

    // RumaEventPacketData
    RumaFSW fswVersion() const override { return RumaFSW::version9; }
    uint32_t aid() const override { return metaData_.aid; }
    std::string eventDescription() const override { return description(); }
    bool isCompressed() const override { return metaData_.isCompressed; }
    bool isPacked() const override { return metaData_.isPacked; }
    RumaSciDataType dataType() const override { return metaData_.dataType; }
    uint32_t quality() const override { return metaData_.quality; }
    uint32_t category() const override { return metaData_.category; }
    int64_t bytesPerSample() const override { return metaData_.isPacked ? 2 : 4; }
    bool containsSample(int64_t index) const override;
    int64_t sampleLocation(int64_t index) const override;

    // Equality of the family: header, metadata and data take no part.
    friend bool operator==(const RumaSciDataPacket& a, const RumaSciDataPacket& b) { return a.equalFields(b); }

private:
    // Samples per 32-bit word for the record's data type; 0 for header and undefined.
    int64_t samplesPerWord() const;
    // The event header of `data` read as big-endian 32-bit words; none when
    // `data` is too short to hold one.
    static std::shared_ptr<const RumaEventHeader> decodeHeader(std::span<const uint8_t> data);

    RumaPacketMetadata metaData_;
    std::shared_ptr<const RumaEventHeader> header_;
};

} // namespace Shardmill
