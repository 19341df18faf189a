#pragma once
// The Qor packet family: the fields, defaults and secondary-header reading
// that every Qor record kind (QorHkPacket, QorSciencePacket, ...) shares, the
// type and instrument code of an APID, and the family's factories. Qor packets
// carry no trailer; their 6-byte secondary header holds error flags and the
// generation time in seconds and thousandths.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/packet/Packet.hpp"
#include "Shardmill/qor/QORPacketType.hpp"
#include "Support/core/UUID.hpp"

namespace Support {
class Decoder;
} // namespace Support

namespace Shardmill {

class QORPacket : public Packet {
public:
    QORPacketType packetType() const { return packetType_; }

    uint8_t errorBlockId() const { return errorBlockId_; }
    void setErrorBlockId(uint8_t id) { errorBlockId_ = id; }
    bool blockError() const { return blockError_; }
    void setBlockError(bool flag) { blockError_ = flag; }
    bool illegalApid() const { return illegalApid_; }
    void setIllegalApid(bool flag) { illegalApid_ = flag; }
    bool illegalLength() const { return illegalLength_; }
    void setIllegalLength(bool flag) { illegalLength_ = flag; }

    // Sets the error fields and the generation time from the first 6 bytes of
    // the data field; throws `ShardmillError.incompletePacket` for a data field
    // shorter than 6 bytes (and then changes nothing).
    void readSecondaryHeader(const CCSDS& ccsds);

    // Bits 6 to 10 of an APID: 27 for Qor packets.
    static int64_t apidPrefix(int64_t apid) { return (apid >> 6) & 31; }
    static int64_t instrumentCode(uint32_t apid) { return (apid >> 6) & 31; }
    // The type whose number is the APID's low 6 bits; `undefined` when there is none.
    static QORPacketType packetType(int64_t apid);

    // The factories: the record of the kind the APID's low 6 bits name, with
    // the kind's type number as its APID. Types without a record kind throw
    // `unknownError` (sci3hk, science4, sci4hk, hkhist) or
    // `undefinedPacketAPID` (undefined, zeroLength). The form with a
    // real-number time ignores it and leaves both time fields at 0.
    static std::unique_ptr<QORPacket> packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                             int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                             uint32_t packetGenerationTimeSeconds,
                                             uint16_t packetGenerationTimeSubSeconds, int64_t packetCount);
    static std::unique_ptr<QORPacket> packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                             int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                             double packetGenerationTime, int64_t packetCount);

    // Packet
    InstrumentType instrumentType() const override { return InstrumentType::qor; }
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
    bool isCatalog() const override { return false; }
    bool isHousekeeping() const override { return Shardmill::isHousekeeping(packetType_); }
    bool isMemory() const override { return Shardmill::isMemory(packetType_); }
    bool isLog() const override { return false; }
    // seconds + thousandths / 1000.
    double packetGenerationTime() const override { return seconds_ + subSeconds_ / 1000.0; }
    uint32_t packetGenerationTimeSeconds() const override { return seconds_; }
    void setPacketGenerationTimeSeconds(uint32_t seconds) override { seconds_ = seconds; }
    uint16_t packetGenerationTimeSubSeconds() const override { return subSeconds_; }
    void setPacketGenerationTimeSubSeconds(uint16_t subSeconds) override { subSeconds_ = subSeconds; }
    // "1/" + seconds + ".000": the thousandths never appear.
    std::string sclkString() const override;
    int64_t packetCount() const override { return packetCount_; }
    void setPacketCount(int64_t count) override { packetCount_ = count; }
    // The type's packet name, " length: ", length, "  sequence count: ", sequence count.
    std::string description() const override;

protected:
    // The record of a CCSDS packet: data after the secondary header, header
    // fields, secondary header; throws `incompletePacket` for a data field
    // shorter than the 6-byte secondary header.
    QORPacket(QORPacketType type, const CCSDS& ccsds);
    // The memberwise record: the kind's type number as APID, no error flags.
    QORPacket(QORPacketType type, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag, int64_t sequenceCount,
              int64_t length, std::vector<uint8_t> data, uint32_t packetGenerationTimeSeconds,
              uint16_t packetGenerationTimeSubSeconds, int64_t packetCount);
    QORPacket(const QORPacket&) = default;
    QORPacket& operator=(const QORPacket&) = default;

    // A record read from a project document's keyed form.
    QORPacket(QORPacketType type, const Support::Decoder& decoder);
    // Writes the keyed form: packetCount, uuid, apid, sequenceFlag,
    // sequenceCount, length, data, the error fields and the generation time
    // (as seconds + thousandths / 1000 and as its two fields).
    void encodeRecord(Support::Encoder& encoder) const;

    // The fields equality compares, in its order (not data, not blockError).
    bool equalFields(const QORPacket& other) const;

private:
    int64_t packetCount_ = -1;
    QORPacketType packetType_;
    Support::UUID uuid_;
    int64_t apid_ = -1;
    CCSDSSequenceFlag sequenceFlag_ = CCSDSSequenceFlag::unsegmented;
    int64_t sequenceCount_ = -1;
    int64_t length_ = -1;
    std::vector<uint8_t> data_;
    uint8_t errorBlockId_ = 0;
    bool blockError_ = false;
    bool illegalApid_ = false;
    bool illegalLength_ = false;
    uint32_t seconds_ = 0;
    uint16_t subSeconds_ = 0;
};

} // namespace Shardmill
