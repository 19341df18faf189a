#pragma once
// The twelve plain Ruma record kinds, one template over the packet type: the
// same fields, constructors, text, equality and keyed form, differing only in
// their packet type, APID, type name and expected sync word. The autonomy
// record reads its packet without trailer checks and keeps the time code at the
// front of its data. Each kind has its own name (RumaHwPacket, ...) in a header
// of that name. The science transfer record is RumaSciDataPacket.

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Shardmill/ruma/RumaPacket.hpp"

namespace Shardmill {

// The record kind's own name for a packet type ("RumaHwPacket").
constexpr std::string_view rumaRecordTypeName(RumaPacketType type) { return recordName(type); }

template <RumaPacketType Kind>
class RumaPacketRecord final : public RumaPacket {
    static_assert(Kind != RumaPacketType::undefined && Kind != RumaPacketType::sciData);

public:
    static constexpr RumaPacketType kind = Kind;
    static constexpr bool checksTrailer = Kind != RumaPacketType::autonomy;
    // ADC register dumps store no real-number time; autonomy packets no sync word.
    static constexpr CodingShape shape{Kind != RumaPacketType::adcReg, Kind != RumaPacketType::autonomy,
                                       Kind == RumaPacketType::autonomy || Kind == RumaPacketType::analogHK};

    // The record of a CCSDS packet, after the trailer checks; throws the
    // check's `ShardmillError`, or `incompletePacket` for a data field too short.
    explicit RumaPacketRecord(const CCSDS& ccsds) : RumaPacket(Kind) {
        if constexpr (Kind == RumaPacketType::autonomy) {
            readHeader(ccsds);
            readGenerationTime(ccsds); // needs 6 bytes, so the trailer can be cut off
            assignData(ccsds.data().first(ccsds.data().size() - 4));
        } else {
            parse(ccsds);
        }
    }

    // The memberwise record (also what the factory makes).
    RumaPacketRecord(const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag, int64_t sequenceCount, int64_t length,
                     std::vector<uint8_t> data, std::optional<double> packetGenerationTime,
                     uint32_t packetGenerationTimeSeconds, uint16_t packetGenerationTimeSubSeconds, int64_t packetCount)
        : RumaPacket(Kind, uuid, sequenceFlag, sequenceCount, length, std::move(data), packetGenerationTime,
                     packetGenerationTimeSeconds, packetGenerationTimeSubSeconds, packetCount) {}

    // The full memberwise record of the autonomy and analog housekeeping kinds:
    // every field as given, APID, sync word and CRC included.
    RumaPacketRecord(int64_t packetCount, const Support::UUID& uuid, int64_t apid, CCSDSSequenceFlag sequenceFlag,
                     int64_t sequenceCount, int64_t length, std::optional<double> packetGenerationTime,
                     uint32_t packetGenerationTimeSeconds, uint16_t packetGenerationTimeSubSeconds,
                     std::vector<uint8_t> data, uint16_t sync, uint16_t crc)
        requires(Kind == RumaPacketType::autonomy || Kind == RumaPacketType::analogHK)
        : RumaPacket(Kind, uuid, sequenceFlag, sequenceCount, length, std::move(data), packetGenerationTime,
                     packetGenerationTimeSeconds, packetGenerationTimeSubSeconds, packetCount) {
        setApid(apid);
        setSync(sync);
        setCrc(crc);
    }

    // The record of a project document's keyed form; fails with the decoder's error.
    explicit RumaPacketRecord(const Support::Decoder& decoder) : RumaPacket(Kind) { decodeRecord(decoder, shape); }
    void encode(Support::Encoder& encoder) const override { encodeRecord(encoder, shape); }

    std::unique_ptr<Packet> clone() const override { return std::make_unique<RumaPacketRecord>(*this); }
    bool checksSync() const override { return checksTrailer; }
    bool checksCRC() const override { return checksTrailer; }

    // Compares packet count, uuid, apid, sequence flag and count, length, the
    // two time fields, sync and crc; the data takes no part.
    friend bool operator==(const RumaPacketRecord& a, const RumaPacketRecord& b) { return a.equalFields(b); }
};

} // namespace Shardmill
