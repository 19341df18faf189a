#pragma once
// The Tavo packet family: the fields, trailer checks, common construction,
// text, equality and keyed form that every Tavo record kind shares
// (TavoHwPacket, TavoSciDataPacket, TavoSciCatalogPacket, ...), and the
// family's factory, which makes the record kind an APID names from stored
// field values (packets fetched from the research database, for example).
//
// A Tavo packet's data field: bytes 0-3 generation time seconds, 4-5
// sub-seconds, then the payload, then a sync word (low byte first; not in the
// accountability data product) and the CRC-16 (big-endian).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/framing/InstrumentTime.hpp"
#include "Shardmill/packet/FamilyPacket.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/UUID.hpp"

namespace Shardmill {

class TAVOPacket : public TrailedPacket<TavoPacketType> {
public:
    // Whether the trailer carries a sync word (every kind but the ADP).
    bool hasSyncWord() const { return packetType() != TavoPacketType::adp; }

    // The sync word a packet type's trailer must carry.
    static uint16_t expectedSync(TavoPacketType type);
    // A real-number generation time as whole seconds and sub-seconds of
    // 1/65535 s (`PacketTimeCode::split`, the unit `packetGenerationTime()`
    // reads them in, so the time survives the round trip); throws
    // `ShardmillError.unknownError` for a time below 0, not finite or at or
    // above 2^32 s.
    static ClockParts splitGenerationTime(double time);

    // The record of the kind `type` built from a CCSDS packet (the kind's
    // construction from a CCSDS packet, with its trailer checks); none for
    // `undefined`. The stream extractor picks `type` by the packet's APID.
    static std::unique_ptr<TAVOPacket> record(TavoPacketType type, const CCSDS& ccsds);

    // The factory: the record of the kind whose APID is `apid`, with the time
    // as seconds and sub-seconds, or as one real number of seconds. No trailer
    // is looked for or checked. An APID of no Tavo kind throws
    // `ShardmillError.undefinedPacketAPID` with the APID in decimal; a science
    // record passes on the errors of its metadata block.
    static std::unique_ptr<TAVOPacket> packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                              int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                              uint32_t packetGenerationTimeSeconds,
                                              uint16_t packetGenerationTimeSubSeconds, int64_t packetCount);
    static std::unique_ptr<TAVOPacket> packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                              int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                              int64_t packetCount, double packetGenerationTime);

    // The keyed form: packetCount, uuid, apid, sequenceFlag, sequenceCount,
    // length, packetGenerationTime, packetGenerationTimeSeconds,
    // packetGenerationTimeSubSeconds, the kind's own keys, data, sync (not for
    // the ADP), crc.
    void encode(Support::Encoder& encoder) const override;

protected:
    // The default record of a kind: not numbered, header fields unread, a fresh uuid.
    explicit TAVOPacket(TavoPacketType type) : TrailedPacket(type) {}
    // The record from field values: the kind's APID, the given fields, sync and
    // crc 0. A given real-number time is split (`splitGenerationTime`) and the
    // two time arguments are then not used.
    TAVOPacket(TavoPacketType type, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag, int64_t sequenceCount,
               int64_t length, std::vector<uint8_t> data, std::optional<double> packetGenerationTime,
               uint32_t packetGenerationTimeSeconds, uint16_t packetGenerationTimeSubSeconds, int64_t packetCount);
    // The record read from its keyed form (the kind's own keys are read by the kind).
    TAVOPacket(TavoPacketType type, const Support::KeyedDecodingContainer& container);
    TAVOPacket(const TAVOPacket&) = default;
    TAVOPacket& operator=(const TAVOPacket&) = default;

    // The common construction from a CCSDS packet: header fields, sync check
    // (when the trailer has a sync word), generation time, CRC check, then
    // `data` from byte 6 + `skip` up to the trailer. A failed check throws
    // `wrongPacketSyncPattern` or `wrongPacketCRC` with the packet type's short
    // name; a data field too short for secondary header, `skip` bytes and
    // trailer throws `incompletePacket` before anything is read.
    void construct(const CCSDS& ccsds, size_t skip = 0);

    // The kind's own keys, written between the time keys and `data`.
    virtual void encodeOwnFields(Support::KeyedEncodingContainer&) const {}
};

} // namespace Shardmill
