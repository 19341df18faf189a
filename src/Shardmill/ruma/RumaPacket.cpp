/*
 * Fills packet records along three paths: from field values, from a CCSDS packet through parse,
 * and from a keyed form through decodeRecord, with encodeRecord writing that form. The record
 * kinds steer the shared steps with checksSync, checksCRC, a payload start, a CodingShape and a
 * hook that runs just before the data. A throw ends the path at once, so the order of steps
 * decides which error the caller sees.
 */
#include "Shardmill/ruma/RumaPacket.hpp"

#include <fmt/format.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/ruma/RumaPacketCodingKeys.hpp"
#include "Shardmill/ruma/RumaPacketRecord.hpp"
#include "Support/core/coding/Coding.hpp"

namespace Shardmill {

using Key = RumaPacketCodingKeys;

RumaPacket::RumaPacket(RumaPacketType type, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                       int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                       std::optional<double> packetGenerationTime, uint32_t packetGenerationTimeSeconds,
                       uint16_t packetGenerationTimeSubSeconds, int64_t packetCount)
    : TrailedPacket(type, uuid, sequenceFlag, sequenceCount, length, std::move(data),
                    packetGenerationTime ? PacketTimeCode::splitOrThrow(*packetGenerationTime)
                                         : ClockParts{packetGenerationTimeSeconds, packetGenerationTimeSubSeconds},
                    packetCount) {}

void RumaPacket::parse(const CCSDS& ccsds, std::optional<size_t> payloadStart) {
    readHeader(ccsds);
    if (checksSync() && !verifySync(ccsds))
        throw ShardmillError::wrongPacketSyncPattern(std::string(shortName(packetType())));
    readGenerationTime(ccsds);
    if (checksCRC() && !verifyCRC(ccsds)) throw ShardmillError::wrongPacketCRC(std::string(shortName(packetType())));

    const auto& field = ccsds.data();
    // An explicit payloadStart overrides the header flag; 0 keeps the leading 6 bytes in the data.
    const size_t start = payloadStart.value_or(ccsds.hasSecondaryHeader() ? 6 : 0);
    // The first test keeps size() - 4 from wrapping below zero. With start 6, a 20-byte field
    // yields 10 data bytes, a 10-byte field yields none, and a 9-byte field throws.
    if (field.size() < 4 || field.size() - 4 < start) throw ShardmillError::incompletePacket();
    assignData(field.subspan(start, field.size() - 4 - start));
}

void RumaPacket::encodeRecord(Support::Encoder& encoder, const CodingShape& shape,
                              const EncodeBeforeData& beforeData) const {
    auto c = encoder.keyedContainer();
    encodeIdentity<Key>(c);
    encodeGenerationTime<Key>(c, shape.writesGenerationTime);
    // Calling an empty std::function throws, hence the test.
    if (beforeData) beforeData(c);
    encodeData<Key>(c);
    encodeTrailer<Key>(c, shape.hasSync);
}

void RumaPacket::decodeRecord(const Support::Decoder& decoder, const CodingShape& shape,
                              const DecodeBeforeData& beforeData) {
    const auto c = decoder.keyedContainer();
    // A real-number time that cannot be split is reported as corrupted data under its own key.
    auto readTime = [&] {
        decodeGenerationTime<Key>(c, [](const Support::KeyedDecodingContainer& container, double time) {
            const auto parts = PacketTimeCode::split(time);
            if (!parts)
                container.throwDataCorrupted(key(Key::packetGenerationTime),
                                     fmt::format("Generation time {} is outside the instrument clock.", time));
            return *parts;
        });
    };
    if (shape.readsTimeFirst) readTime();
    decodeIdentity<Key>(c);
    if (!shape.readsTimeFirst) readTime();
    if (beforeData) beforeData(c);
    decodeData<Key>(c);
    decodeTrailer<Key>(c, shape.hasSync);
}

// Reads an unmatched APID as undefined, where the factory throws.
RumaPacketType RumaPacket::packetType(int64_t apid) {
    return RumaPacketTypes::fromAPID(apid).value_or(RumaPacketType::undefined);
}

} // namespace Shardmill
