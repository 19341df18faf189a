#pragma once
// The Tavo science records that carry event fragments (science data, APID
// 0x590, and science fetch, APID 0x591): after the 6-byte time code comes the
// 32-byte metadata block, then the fragment (the record's `data`), then the
// trailer. A fragment is the event header or a piece of one waveform channel;
// in versions 1 and 2 the first packet of an event holds 4 bytes, the 256-byte
// header and then waveform bytes. The record answers the questions by which
// the event assembly groups, orders and merges the pieces.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Shardmill/packet/EventPacket.hpp"
#include "Shardmill/packet/SciencePacketHeader.hpp"
#include "Shardmill/tavo/TAVOPacket.hpp"
#include "Shardmill/tavo/science/TavoEventHeader.hpp"
#include "Shardmill/tavo/science/TavoEventPacketData.hpp"
#include "Shardmill/tavo/TavoPacketMetadata.hpp"

namespace Shardmill {

class TavoEventPacket : public TAVOPacket,
                        public EventPacket,
                        public SciencePacketHeader,
                        public TavoEventPacketData {
public:
    // Bytes before the waveform data in the first packet of a version-1 or 2
    // event: 4 bytes, then the 256-byte header.
    static constexpr size_t firstPacketHeaderEnd = 260;

    const TavoPacketMetadata& metaData() const { return metaData_; }
    // The event header: present on a packet that carries one, once built or loaded.
    const TavoEventHeader* header() const { return header_.get(); }
    // The position of the fragment within its event: the metadata's packet
    // count where it has one, else its fragment offset.
    uint32_t position() const { return metaData_.pktCount.value_or(metaData_.fragmentOffset); }

    // Packet
    InstrumentType instrumentType() const override { return InstrumentType::tavo; }
    // The metadata block's bytes followed by `data` (what the field-value
    // constructor takes); `data` alone when the metadata holds no bytes.
    std::vector<uint8_t> payload() const override;
    std::string description() const override;
    void appendDescription(std::string& line) const override;

    // SciencePacketHeader: builds an absent header from `data` where the
    // version allows it. Throws `extractionError` ("header cannot be loaded
    // for FSW 1 and 2") for the first packet of a version-1 or 2 event, and
    // `notAvailableForFSW` for version 7.
    void loadHeader() override;

    // EventPacket
    int64_t eventNumber() const override { return metaData_.eventNumber; }
    std::optional<int64_t> expectedEventDataLength() const override;
    std::span<const uint8_t> eventData() const override;
    int64_t dataLength() const override { return static_cast<int64_t>(data().size()); }
    EventKey eventKey() const override { return {metaData_.eventNumber, metaData_.aid}; }
    std::optional<int64_t> expectedFragmentCount() const override;
    int64_t dataTypeValue() const override;
    bool isFragmented() const override;
    int64_t fragmentOffset() const override { return position(); }

    // TavoEventPacketData
    TavoFSW fswVersion() const override { return metaData_.fswVersion; }
    uint32_t aid() const override { return metaData_.aid; }
    int64_t dataCount() const override { return static_cast<int64_t>(data().size()); }
    bool isCompressed() const override;
    bool isPacked() const override;
    int64_t channelFragmentOffset() const override;
    TavoSciDataType dataType() const override;
    int64_t quality() const override;
    int64_t category() const override;
    int64_t sampleWidth() const override { return isPacked() ? 2 : 4; }
    bool containsSample(int64_t index) const override;
    int64_t samplePosition(int64_t index) const override;

protected:
    // From a CCSDS packet: the metadata block (data-field bytes 6 to 37) is
    // read first, then the common construction runs and `data` starts after
    // the block; last the header is built. Throws the metadata block's errors,
    // the trailer checks' errors, or `incompletePacket` for a data field of
    // fewer than 42 bytes.
    TavoEventPacket(TavoPacketType type, const CCSDS& ccsds);
    // From field values: `data` holds the metadata block and then the
    // fragment. Throws the metadata block's errors, `wrongPacketMetadata` when
    // `data` is shorter than the block.
    TavoEventPacket(TavoPacketType type, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                    int64_t sequenceCount, int64_t length, std::span<const uint8_t> data,
                    std::optional<double> packetGenerationTime, uint32_t packetGenerationTimeSeconds,
                    uint16_t packetGenerationTimeSubSeconds, int64_t packetCount);
    // From the keyed form; the header stays absent until `loadHeader()`.
    TavoEventPacket(TavoPacketType type, const Support::Decoder& decoder);
    TavoEventPacket(const TavoEventPacket&) = default;
    TavoEventPacket& operator=(const TavoEventPacket&) = default;

    void encodeOwnFields(Support::KeyedEncodingContainer& container) const override;

private:
    // The group of the metadata's version; none for version 7.
    std::optional<TavoPacketMetadata::Layout> group() const { return TavoPacketMetadata::layout(metaData_.fswVersion); }
    bool hasFragmentInfo() const;
    // Samples per 32-bit word of the fragment's channel.
    int64_t samplesPerWord() const;
    // The header the data holds, by the rules of the version; none when the
    // packet carries none or its data is too short for one.
    std::shared_ptr<const TavoEventHeader> buildHeader() const;

    TavoPacketMetadata metaData_;
    std::shared_ptr<const TavoEventHeader> header_;
};

} // namespace Shardmill
