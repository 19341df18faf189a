/*
 * Builds Qor records from a CCSDS packet, from separate field values or from a project document,
 * and writes them back to a document. Only the CCSDS route parses the 6-byte secondary header,
 * which it cuts off the stored data; the other two take data and times as given. The static
 * factories choose the record class from the APID's low six bits and pass the field values to its
 * constructor. The error fields live here, while identity, data and generation time are handled by
 * FamilyPacket.
 */
#include "Shardmill/qor/QORPacket.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/qor/QORPacketCodingKeys.hpp"
#include "Shardmill/qor/QorRecordKinds.hpp"
#include "Support/core/coding/Coding.hpp"

namespace Shardmill {

namespace {

constexpr size_t secondaryHeaderLength = 6;

using Key = QORPacketCodingKeys;

} // namespace

QORPacket::QORPacket(QORPacketType type, const CCSDS& ccsds) : FamilyPacket(type) {
    const auto field = ccsds.data();
    // Must come before subspan, whose offset may not exceed the field's size. A field of exactly 6
    // bytes passes and leaves the record's data empty.
    if (field.size() < secondaryHeaderLength) throw ShardmillError::incompletePacket();
    assignData(field.subspan(secondaryHeaderLength));
    setHeader(ccsds);
    readSecondaryHeader(ccsds);
}

QORPacket::QORPacket(QORPacketType type, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                     int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                     uint32_t packetGenerationTimeSeconds, uint16_t packetGenerationTimeSubSeconds, int64_t packetCount)
    : FamilyPacket(type, uuid, sequenceFlag, sequenceCount, length, std::move(data),
                   ClockParts{packetGenerationTimeSeconds, packetGenerationTimeSubSeconds}, packetCount) {}

QORPacket::QORPacket(QORPacketType type, const Support::Decoder& decoder) : FamilyPacket(type) {
    const auto c = decoder.keyedContainer();
    decodeIdentity<Key>(c);
    decodeData<Key>(c);
    errorBlockId_ = c.decode<uint8_t>(key(Key::errorBlockId));
    blockError_ = c.decode<bool>(key(Key::blockError));
    illegalApid_ = c.decode<bool>(key(Key::illegalApid));
    illegalLength_ = c.decode<bool>(key(Key::illegalLength));
    decodeGenerationTime<Key>(c, [](const Support::KeyedDecodingContainer& container, double time) {
        // Older documents hold only the real-number time: whole seconds and the
        // nearest thousandth (truncating would turn 256.255 into 256.254); a
        // fraction that rounds to a whole second carries into the seconds,
        // except at the clock's last second, which keeps 999 thousandths.
        if (!std::isfinite(time) || time < 0.0 || time >= 4294967296.0)
            container.throwDataCorrupted(key(Key::packetGenerationTime),
                                         fmt::format("Generation time {} is outside the instrument clock.", time));
        // The check above keeps both casts in range: a finite time below 4294967296 has a floor
        // that fits uint32_t, and the rounded fraction lies between 0 and 1000.
        const double whole = std::floor(time);
        ClockParts parts{static_cast<uint32_t>(whole), static_cast<uint16_t>(std::round((time - whole) * 1000.0))};
        // For example, 12.9996 splits into 12 and 999.6, which rounds to 1000 and becomes 13
        // seconds and 0 thousandths.
        if (parts.subseconds == 1000) {
            // Incrementing 4294967295 would wrap to 0 and move the time back to the start of the
            // clock.
            if (parts.seconds == std::numeric_limits<uint32_t>::max()) {
                parts.subseconds = 999;
            } else {
                ++parts.seconds;
                parts.subseconds = 0;
            }
        }
        return parts;
    });
}

// Writes the same error keys that the decoding constructor reads; a field added on one side has to
// be added on the other.
void QORPacket::encodeRecord(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    encodeIdentity<Key>(c);
    encodeData<Key>(c);
    c.encode(key(Key::errorBlockId), errorBlockId_);
    c.encode(key(Key::blockError), blockError_);
    c.encode(key(Key::illegalApid), illegalApid_);
    c.encode(key(Key::illegalLength), illegalLength_);
    encodeGenerationTime<Key>(c);
}

void QORPacket::readSecondaryHeader(const CCSDS& ccsds) {
    const auto field = ccsds.data();
    // Repeated from the constructor because this method is public and can be called on its own; it
    // runs before the first assignment.
    if (field.size() < secondaryHeaderLength) throw ShardmillError::incompletePacket();
    // A first byte of 0xA3 gives block id 3, blockError and illegalLength set, illegalApid clear.
    errorBlockId_ = field[0] & 0x1F;
    blockError_ = (field[0] & 0x20) != 0;
    illegalApid_ = (field[0] & 0x40) != 0;
    illegalLength_ = (field[0] & 0x80) != 0;
    // Seconds are big-endian in bytes 1 to 4, and byte 5 holds the thousandths: 00 00 01 00 FF
    // reads as 256 s and 255. The uint32_t casts keep a high byte 1 from being shifted into the
    // sign bit of an int.
    setGenerationTime({(uint32_t{field[1]} << 24) | (uint32_t{field[2]} << 16) | (uint32_t{field[3]} << 8) | field[4],
                       field[5]});
}

// The mask drops the instrument prefix without checking it, so 1730 (27 * 64 + 2) and plain 2 both
// give hk. A number with no type, such as 3, gives undefined.
QORPacketType QORPacket::packetType(int64_t apid) {
    return QORPacketTypes::fromRawValue(apid & 63).value_or(QORPacketType::undefined);
}

std::string QORPacket::sclkString() const { return fmt::format("1/{}.000", packetGenerationTimeSeconds()); }

bool QORPacket::equalFields(const QORPacket& other) const {
    return equalFamilyFields(other) && errorBlockId_ == other.errorBlockId_ && illegalApid_ == other.illegalApid_ &&
           illegalLength_ == other.illegalLength_;
}

std::unique_ptr<QORPacket> QORPacket::packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                             int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                             uint32_t seconds, uint16_t subSeconds, int64_t packetCount) {
    const auto type = packetType(apid);
    auto made = QorRecordKinds::with<std::unique_ptr<QORPacket>>(type, [&]<typename Record>() {
        return std::make_unique<Record>(uuid, sequenceFlag, sequenceCount, length, std::move(data), std::nullopt,
                                        seconds, subSeconds, packetCount);
    });
    // Null means the type has no record class. APID 1741 (low bits 13, sci3hk) then throws
    // unknownError, while 1731 (low bits 3, no type) throws undefinedPacketAPID.
    if (made) return made;
    if (type != QORPacketType::undefined && type != QORPacketType::zeroLength)
        throw ShardmillError::unknownError(fmt::format("Valid {}, but packet has not been implemented in FSW", apid));
    throw ShardmillError::undefinedPacketAPID(std::to_string(apid));
}

std::unique_ptr<QORPacket> QORPacket::packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                             int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                             double /*packetGenerationTime*/, int64_t packetCount) {
    // The extra argument selects the overload with two time fields, so this call does not recurse.
    return packet(apid, uuid, sequenceFlag, sequenceCount, length, std::move(data), uint32_t{0}, uint16_t{0},
                  packetCount);
}

} // namespace Shardmill
