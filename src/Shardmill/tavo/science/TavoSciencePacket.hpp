#pragma once
// The two Tavo science record kinds, one template over the packet type: the
// science data record (TavoSciDataPacket, APID 0x590) and the science fetch
// record (TavoSciFetchPacket, APID 0x591) behave alike and differ only in
// their packet type, APID and type name.

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "Shardmill/tavo/science/TavoEventPacket.hpp"

namespace Shardmill {

template <TavoPacketType Kind>
class TavoSciencePacket final : public TavoEventPacket {
    static_assert(Kind == TavoPacketType::sciData || Kind == TavoPacketType::sciFetch);

public:
    static constexpr TavoPacketType kind = Kind;

    explicit TavoSciencePacket(const CCSDS& ccsds) : TavoEventPacket(Kind, ccsds) {}

    TavoSciencePacket(const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag, int64_t sequenceCount,
                      int64_t length, std::span<const uint8_t> data, std::optional<double> packetGenerationTime,
                      uint32_t packetGenerationTimeSeconds, uint16_t packetGenerationTimeSubSeconds,
                      int64_t packetCount)
        : TavoEventPacket(Kind, uuid, sequenceFlag, sequenceCount, length, data, packetGenerationTime,
                          packetGenerationTimeSeconds, packetGenerationTimeSubSeconds, packetCount) {}

    explicit TavoSciencePacket(const Support::Decoder& decoder) : TavoEventPacket(Kind, decoder) {}

    std::unique_ptr<Packet> clone() const override { return std::make_unique<TavoSciencePacket>(*this); }

    // Equality of the family: header, metadata and data take no part.
    friend bool operator==(const TavoSciencePacket& a, const TavoSciencePacket& b) { return a.equalFields(b); }
};

} // namespace Shardmill
