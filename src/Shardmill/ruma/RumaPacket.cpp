#include "Shardmill/ruma/RumaPacket.hpp"

#include <fmt/format.h>

#include "Shardmill/ruma/RumaPacketCodingKeys.hpp"
#include "Shardmill/ruma/RumaPacketRecord.hpp"
#include "Shardmill/packet/ShardmillError.hpp"
#include "Support/core/Coding.hpp"

namespace Shardmill {

namespace {

using Key = RumaPacketCodingKeys;

std::string_view key(Key k) { return Support::text(k); }

} // namespace

RumaPacket::RumaPacket(RumaPacketType type) : packetType_(type) {}

RumaPacket::RumaPacket(RumaPacketType type, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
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
        const ClockParts parts = PacketTimeCode::splitOrThrow(*packetGenerationTime);
        seconds_ = parts.seconds;
        subSeconds_ = parts.subseconds;
    }
}

void RumaPacket::readGenerationTime(const CCSDS& ccsds) {
    const auto parts = PacketTimeCode::read(ccsds);
    if (!parts) throw ShardmillError::incompletePacket();
    seconds_ = parts->seconds;
    subSeconds_ = parts->subseconds;
}

bool RumaPacket::verifySync(const CCSDS& ccsds) {
    return checkTrailerSync(ccsds, syncPattern(packetType_), sync_, crc_, rumaRecordTypeName(packetType_), "Shardmill/RumaPacket");
}

bool RumaPacket::verifyCRC(const CCSDS& ccsds) {
    return checkTrailerCRC(ccsds, crc_, rumaRecordTypeName(packetType_), "Shardmill/RumaPacket");
}

void RumaPacket::parse(const CCSDS& ccsds, std::optional<size_t> payloadStart) {
    setHeader(ccsds);
    if (checksSync() && !verifySync(ccsds))
        throw ShardmillError::wrongPacketSyncPattern(std::string(shortName(packetType_)));
    readGenerationTime(ccsds);
    if (checksCRC() && !verifyCRC(ccsds)) throw ShardmillError::wrongPacketCRC(std::string(shortName(packetType_)));

    const auto& field = ccsds.data();
    const size_t start = payloadStart.value_or(ccsds.hasSecondaryHeader() ? 6 : 0);
    if (field.size() < 4 || field.size() - 4 < start) throw ShardmillError::incompletePacket();
    data_.assign(field.begin() + static_cast<std::ptrdiff_t>(start), field.end() - 4);
}

std::string RumaPacket::description() const {
    return fmt::format("{} length: {}  sequence count: {}", Shardmill::description(packetType_), length_,
                       sequenceCount_);
}

bool RumaPacket::equalFields(const RumaPacket& other) const {
    return packetCount_ == other.packetCount_ && uuid_ == other.uuid_ && apid_ == other.apid_ &&
           sequenceFlag_ == other.sequenceFlag_ && sequenceCount_ == other.sequenceCount_ &&
           length_ == other.length_ && seconds_ == other.seconds_ && subSeconds_ == other.subSeconds_ &&
           sync_ == other.sync_ && crc_ == other.crc_;
}

void RumaPacket::encodeRecord(Support::Encoder& encoder, const CodingShape& shape,
                              const EncodeBeforeData& beforeData) const {
    auto c = encoder.keyedContainer();
    c.encode(key(Key::packetCount), packetCount_);
    c.encode(key(Key::uuid), uuid_);
    c.encode(key(Key::apid), apid_);
    c.encode(key(Key::sequenceFlag), sequenceFlag_);
    c.encode(key(Key::sequenceCount), sequenceCount_);
    c.encode(key(Key::length), length_);
    if (shape.writesGenerationTime) c.encode(key(Key::packetGenerationTime), packetGenerationTime());
    c.encode(key(Key::packetGenerationTimeSeconds), seconds_);
    c.encode(key(Key::packetGenerationTimeSubSeconds), subSeconds_);
    if (beforeData) beforeData(c);
    c.encode(key(Key::data), Support::Data(data_));
    if (shape.hasSync) c.encode(key(Key::sync), sync_);
    c.encode(key(Key::crc), crc_);
}

void RumaPacket::decodeRecord(const Support::Decoder& decoder, const CodingShape& shape,
                              const DecodeBeforeData& beforeData) {
    const auto c = decoder.keyedContainer();
    auto readTime = [&] {
        const auto seconds = c.decodeIfPresent<uint32_t>(key(Key::packetGenerationTimeSeconds));
        const auto subSeconds = c.decodeIfPresent<uint16_t>(key(Key::packetGenerationTimeSubSeconds));
        if (seconds && subSeconds) {
            seconds_ = *seconds;
            subSeconds_ = *subSeconds;
            return;
        }
        const auto time = c.decode<double>(key(Key::packetGenerationTime));
        const auto parts = PacketTimeCode::split(time);
        if (!parts)
            c.throwDataCorrupted(key(Key::packetGenerationTime),
                                 fmt::format("Generation time {} is outside the instrument clock.", time));
        seconds_ = parts->seconds;
        subSeconds_ = parts->subseconds;
    };
    if (shape.readsTimeFirst) readTime();
    packetCount_ = c.decodeIfPresent<int64_t>(key(Key::packetCount)).value_or(-1);
    uuid_ = c.decode<Support::UUID>(key(Key::uuid));
    apid_ = c.decode<int64_t>(key(Key::apid));
    sequenceFlag_ = c.decode<CCSDSSequenceFlag>(key(Key::sequenceFlag));
    sequenceCount_ = c.decode<int64_t>(key(Key::sequenceCount));
    length_ = c.decode<int64_t>(key(Key::length));
    if (!shape.readsTimeFirst) readTime();
    if (beforeData) beforeData(c);
    data_ = c.decode<Support::Data>(key(Key::data));
    sync_ = shape.hasSync ? c.decode<uint16_t>(key(Key::sync)) : 0;
    crc_ = c.decode<uint16_t>(key(Key::crc));
}

RumaPacketType RumaPacket::packetType(int64_t apid) {
    return RumaPacketTypes::fromAPID(apid).value_or(RumaPacketType::undefined);
}

} // namespace Shardmill
