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
#include "Shardmill/packet/FamilyPacket.hpp"
#include "Shardmill/qor/QORPacketType.hpp"
#include "Support/core/values/UUID.hpp"

namespace Support {
class Decoder;
} // namespace Support

namespace Shardmill {

class QORPacket : public FamilyPacket<QORPacketType> {
public:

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
    using FamilyPacket::packetType;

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
    // "1/" + seconds + ".000": the thousandths never appear.
    std::string sclkString() const override;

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
    uint8_t errorBlockId_ = 0;
    bool blockError_ = false;
    bool illegalApid_ = false;
    bool illegalLength_ = false;
};

} // namespace Shardmill
