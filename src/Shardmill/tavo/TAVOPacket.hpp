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
#include "Shardmill/packet/InstrumentTime.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "Support/core/Coding.hpp"
#include "Support/core/UUID.hpp"

namespace Shardmill {

class TAVOPacket : public Packet {
public:
    // The record's kind, fixed when it is made.
    TavoPacketType packetType() const { return packetType_; }

    // Sync word and CRC found in the packet trailer; 0 for records not made
    // from a CCSDS packet.
    uint16_t sync() const { return sync_; }
    void setSync(uint16_t sync) { sync_ = sync; }
    uint16_t crc() const { return crc_; }
    void setCrc(uint16_t crc) { crc_ = crc; }

    // Sets the generation time from data-field bytes 0 to 5; throws
    // `ShardmillError.incompletePacket` for a data field shorter than 6 bytes.
    void readGenerationTime(const CCSDS& ccsds);
    // Stores the trailer's sync word in `sync` and answers whether it is the
    // word the record's packet type expects; logs a warning when not.
    bool verifySync(const CCSDS& ccsds);
    // Stores the trailer's CRC in `crc` and answers whether it matches the
    // CRC-16 over primary header and data field; logs an error when not.
    bool verifyCRC(const CCSDS& ccsds);

    // The record kind's own name ("TavoHwPacket"), which opens the check log lines.
    virtual std::string_view typeName() const = 0;
    // Whether the trailer carries a sync word (every kind but the ADP).
    bool hasSyncWord() const { return packetType_ != TavoPacketType::adp; }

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

    // Packet
    InstrumentType instrumentType() const override { return InstrumentType::tavo; }
    const Support::UUID& uuid() const override { return uuid_; }
    int64_t apid() const override { return apid_; }
    void setApid(int64_t apid) override { apid_ = apid; }
    CCSDSSequenceFlag sequenceFlag() const override { return sequenceFlag_; }
    void setSequenceFlag(CCSDSSequenceFlag flag) override { sequenceFlag_ = flag; }
    int64_t sequenceCount() const override { return sequenceCount_; }
    void setSequenceCount(int64_t count) override { sequenceCount_ = count; }
    int64_t length() const override { return length_; }
    void setLength(int64_t length) override { length_ = length; }
    const std::vector<uint8_t>& data() const override { return data_; }
    void setData(std::vector<uint8_t> data) override { data_ = std::move(data); }
    bool isScience() const override { return Shardmill::isScience(packetType_); }
    bool isCatalog() const override { return Shardmill::isCatalog(packetType_); }
    bool isHousekeeping() const override { return Shardmill::isHousekeeping(packetType_); }
    bool isMemory() const override { return Shardmill::isMemory(packetType_); }
    bool isLog() const override { return Shardmill::isLog(packetType_); }
    std::optional<std::string> jsonString() const override;
    // seconds + sub-seconds / 65535.
    double packetGenerationTime() const override;
    uint32_t packetGenerationTimeSeconds() const override { return seconds_; }
    void setPacketGenerationTimeSeconds(uint32_t seconds) override { seconds_ = seconds; }
    uint16_t packetGenerationTimeSubSeconds() const override { return subSeconds_; }
    void setPacketGenerationTimeSubSeconds(uint16_t subSeconds) override { subSeconds_ = subSeconds; }
    std::string sclkString() const override;
    int64_t packetCount() const override { return packetCount_; }
    void setPacketCount(int64_t count) override { packetCount_ = count; }
    // The packet type's description, " length: ", length, "  sequence count: ", sequence count.
    std::string description() const override;

    // The keyed form: packetCount, uuid, apid, sequenceFlag, sequenceCount,
    // length, packetGenerationTime, packetGenerationTimeSeconds,
    // packetGenerationTimeSubSeconds, the kind's own keys, data, sync (not for
    // the ADP), crc.
    virtual void encode(Support::Encoder& encoder) const;

protected:
    // The default record of a kind: not numbered, header fields unread, a fresh uuid.
    explicit TAVOPacket(TavoPacketType type);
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

    // The fields that equality compares: packet count, uuid, apid, sequence
    // flag and count, length, the two time fields, sync and crc.
    bool equalFields(const TAVOPacket& other) const;

private:
    int64_t packetCount_ = -1;
    TavoPacketType packetType_;
    Support::UUID uuid_;
    int64_t apid_ = -1;
    CCSDSSequenceFlag sequenceFlag_ = CCSDSSequenceFlag::unsegmented;
    int64_t sequenceCount_ = 0;
    int64_t length_ = 0;
    uint32_t seconds_ = 0;
    uint16_t subSeconds_ = 0;
    std::vector<uint8_t> data_;
    uint16_t sync_ = 0;
    uint16_t crc_ = 0;
};

} // namespace Shardmill
