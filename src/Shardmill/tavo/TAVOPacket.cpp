#include "Shardmill/tavo/TAVOPacket.hpp"

#include <cmath>

#include <fmt/format.h>

#include "Shardmill/framing/PacketTimeCode.hpp"
#include "Shardmill/packet/ShardmillError.hpp"
#include "Shardmill/tavo/TavoPacketCodingKeys.hpp"
#include "Shardmill/tavo/TavoPacketRecord.hpp"
#include "Support/core/JSONEncoder.hpp"

namespace Shardmill {

namespace {

std::string_view key(TavoPacketCodingKeys k) { return Support::text(k); }

// The expected trailer words by case index; a case beyond the table expects 0x7777.
constexpr std::array<uint16_t, 16> syncWords{0x0000, 0x5555, 0x0000, 0x2222, 0x1111, 0x8888, 0x9999, 0xAAAA,
                                             0x7777, 0x7777, 0x7777, 0x3333, 0x7777, 0x3333, 0x3333, 0x3333};

} // namespace

TAVOPacket::TAVOPacket(TavoPacketType type) : packetType_(type) {}

TAVOPacket::TAVOPacket(TavoPacketType type, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                       int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                       std::optional<double> packetGenerationTime, uint32_t packetGenerationTimeSeconds,
                       uint16_t packetGenerationTimeSubSeconds, int64_t packetCount)
    : packetCount_(packetCount),
      packetType_(type),
      uuid_(uuid),
      apid_(Shardmill::rawValue(type)),
      sequenceFlag_(sequenceFlag),
      sequenceCount_(sequenceCount),
      length_(length),
      seconds_(packetGenerationTimeSeconds),
      subSeconds_(packetGenerationTimeSubSeconds),
      data_(std::move(data)) {
    if (packetGenerationTime) {
        const ClockParts parts = splitGenerationTime(*packetGenerationTime);
        seconds_ = parts.seconds;
        subSeconds_ = parts.subseconds;
    }
}

TAVOPacket::TAVOPacket(TavoPacketType type, const Support::KeyedDecodingContainer& c)
    : packetType_(type), uuid_(Support::UUID::nil()) {
    packetCount_ = c.decodeIfPresent<int64_t>(key(TavoPacketCodingKeys::packetCount)).value_or(-1);
    c.decode(key(TavoPacketCodingKeys::uuid), uuid_);
    c.decode(key(TavoPacketCodingKeys::apid), apid_);
    c.decode(key(TavoPacketCodingKeys::sequenceFlag), sequenceFlag_);
    c.decode(key(TavoPacketCodingKeys::sequenceCount), sequenceCount_);
    c.decode(key(TavoPacketCodingKeys::length), length_);
    const auto seconds = c.decodeIfPresent<uint32_t>(key(TavoPacketCodingKeys::packetGenerationTimeSeconds));
    const auto subSeconds = c.decodeIfPresent<uint16_t>(key(TavoPacketCodingKeys::packetGenerationTimeSubSeconds));
    if (seconds && subSeconds) {
        seconds_ = *seconds;
        subSeconds_ = *subSeconds;
    } else {
        const auto parts = splitGenerationTime(c.decode<double>(key(TavoPacketCodingKeys::packetGenerationTime)));
        seconds_ = parts.seconds;
        subSeconds_ = parts.subseconds;
    }
    data_ = c.decode<Support::Data>(key(TavoPacketCodingKeys::data));
    if (hasSyncWord()) c.decode(key(TavoPacketCodingKeys::sync), sync_);
    c.decode(key(TavoPacketCodingKeys::crc), crc_);
}

uint16_t TAVOPacket::expectedSync(TavoPacketType type) {
    const size_t index = caseIndex(type);
    return index < syncWords.size() ? syncWords[index] : 0x7777;
}

ClockParts TAVOPacket::splitGenerationTime(double time) {
    // In the unit the real-number time is read back in, so that a time given
    // as a real number comes back as that number.
    return PacketTimeCode::splitOrThrow(time);
}

void TAVOPacket::readGenerationTime(const CCSDS& ccsds) {
    const auto parts = PacketTimeCode::read(ccsds);
    if (!parts) throw ShardmillError::incompletePacket();
    seconds_ = parts->seconds;
    subSeconds_ = parts->subseconds;
}

bool TAVOPacket::verifySync(const CCSDS& ccsds) {
    // Named by the packet type: the science records check their trailer while
    // their base is being built, before the record's own name exists.
    return checkTrailerSync(ccsds, expectedSync(packetType_), sync_, crc_, tavoRecordTypeName(packetType_),
                            "Shardmill/TAVOPacket");
}

bool TAVOPacket::verifyCRC(const CCSDS& ccsds) {
    return checkTrailerCRC(ccsds, crc_, tavoRecordTypeName(packetType_), "Shardmill/TAVOPacket");
}

void TAVOPacket::construct(const CCSDS& ccsds, size_t skip) {
    const auto& field = ccsds.data();
    const size_t trailer = hasSyncWord() ? 4 : 2;
    if (field.size() < 6 + skip + trailer) throw ShardmillError::incompletePacket();

    setHeader(ccsds);
    if (hasSyncWord() && !verifySync(ccsds))
        throw ShardmillError::wrongPacketSyncPattern(std::string(shortName(packetType_)));
    readGenerationTime(ccsds);
    if (!verifyCRC(ccsds)) throw ShardmillError::wrongPacketCRC(std::string(shortName(packetType_)));
    data_.assign(field.begin() + static_cast<std::ptrdiff_t>(6 + skip),
                 field.end() - static_cast<std::ptrdiff_t>(trailer));
}

double TAVOPacket::packetGenerationTime() const { return PacketTimeCode::time(seconds_, subSeconds_); }

std::string TAVOPacket::sclkString() const { return PacketTimeCode::sclkString(seconds_, subSeconds_); }

std::string TAVOPacket::description() const {
    return fmt::format("{} length: {}  sequence count: {}", Shardmill::description(packetType_), length_,
                       sequenceCount_);
}

bool TAVOPacket::equalFields(const TAVOPacket& other) const {
    return packetCount_ == other.packetCount_ && uuid_ == other.uuid_ && apid_ == other.apid_ &&
           sequenceFlag_ == other.sequenceFlag_ && sequenceCount_ == other.sequenceCount_ &&
           length_ == other.length_ && seconds_ == other.seconds_ && subSeconds_ == other.subSeconds_ &&
           sync_ == other.sync_ && crc_ == other.crc_;
}

void TAVOPacket::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode(key(TavoPacketCodingKeys::packetCount), packetCount_);
    c.encode(key(TavoPacketCodingKeys::uuid), uuid_);
    c.encode(key(TavoPacketCodingKeys::apid), apid_);
    c.encode(key(TavoPacketCodingKeys::sequenceFlag), sequenceFlag_);
    c.encode(key(TavoPacketCodingKeys::sequenceCount), sequenceCount_);
    c.encode(key(TavoPacketCodingKeys::length), length_);
    c.encode(key(TavoPacketCodingKeys::packetGenerationTime), packetGenerationTime());
    c.encode(key(TavoPacketCodingKeys::packetGenerationTimeSeconds), seconds_);
    c.encode(key(TavoPacketCodingKeys::packetGenerationTimeSubSeconds), subSeconds_);
    encodeOwnFields(c);
    c.encode(key(TavoPacketCodingKeys::data), Support::Data(data_));
    if (hasSyncWord()) c.encode(key(TavoPacketCodingKeys::sync), sync_);
    c.encode(key(TavoPacketCodingKeys::crc), crc_);
}

std::optional<std::string> TAVOPacket::jsonString() const {
    try {
        return Support::JSONEncoder().encode(*this);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace Shardmill
