#pragma once
// The thirteen Tavo record kinds whose payload stays bytes (housekeeping, log,
// memory, table and catalog-list packets), one template over the packet type:
// the same fields, constructions, text, equality and keyed form, differing
// only in their packet type, APID, type name and expected sync word. The
// accountability data product (TavoAdpPacket) has no sync word: its trailer is
// the CRC alone and its keyed form has no "sync". Each kind has its own name
// (TavoHwPacket, ...) in a header of that name; the packet decoder interprets
// their payload through the XML packet definitions.

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Shardmill/tavo/TAVOPacket.hpp"

namespace Shardmill {

// The record kind's own name for a packet type ("TavoHwPacket").
constexpr std::string_view tavoRecordTypeName(TavoPacketType type) { return recordName(type); }

template <TavoPacketType Kind>
class TavoPacketRecord final : public TAVOPacket {
    static_assert(Kind != TavoPacketType::undefined && Kind != TavoPacketType::sciData && Kind != TavoPacketType::sciFetch &&
                  Kind != TavoPacketType::sciCatalog);

public:
    static constexpr TavoPacketType kind = Kind;

    // The record of a CCSDS packet after its trailer checks; throws
    // `wrongPacketSyncPattern`, `wrongPacketCRC`, or `incompletePacket` for a
    // data field too short for secondary header and trailer.
    explicit TavoPacketRecord(const CCSDS& ccsds) : TAVOPacket(Kind) { construct(ccsds); }

    // The record from field values (also what the factory makes); never fails
    // but for a real-number time that cannot be split.
    TavoPacketRecord(const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag, int64_t sequenceCount, int64_t length,
                     std::vector<uint8_t> data, std::optional<double> packetGenerationTime,
                     uint32_t packetGenerationTimeSeconds, uint16_t packetGenerationTimeSubSeconds, int64_t packetCount)
        : TAVOPacket(Kind, uuid, sequenceFlag, sequenceCount, length, std::move(data), packetGenerationTime,
                     packetGenerationTimeSeconds, packetGenerationTimeSubSeconds, packetCount) {}

    // The record read from its keyed form; throws the decoder's error.
    explicit TavoPacketRecord(const Support::Decoder& decoder) : TAVOPacket(Kind, decoder.keyedContainer()) {}

    std::unique_ptr<Packet> clone() const override { return std::make_unique<TavoPacketRecord>(*this); }

    // Compares packet count, uuid, apid, sequence flag and count, length, the
    // two time fields, sync and crc; the data takes no part.
    friend bool operator==(const TavoPacketRecord& a, const TavoPacketRecord& b) { return a.equalFields(b); }
};

} // namespace Shardmill
