/*
 * Builds, checks and writes out the part common to Tavo records. A record comes from field values,
 * from a keyed container or, through construct, from a CCSDS packet; only the last route verifies
 * the trailer. The packet type is set first in the base class, because hasSyncWord reads it to
 * decide the trailer's shape on reading and on writing.
 */
#include "Shardmill/tavo/TAVOPacket.hpp"

#include <cmath>

#include <fmt/format.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/framing/PacketTimeCode.hpp"
#include "Shardmill/tavo/TavoPacketCodingKeys.hpp"
#include "Shardmill/tavo/TavoPacketRecord.hpp"

namespace Shardmill {

TAVOPacket::TAVOPacket(TavoPacketType type, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                       int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                       std::optional<double> packetGenerationTime, uint32_t packetGenerationTimeSeconds,
                       uint16_t packetGenerationTimeSubSeconds, int64_t packetCount)
    : TrailedPacket(type, uuid, sequenceFlag, sequenceCount, length, std::move(data),
                    packetGenerationTime ? splitGenerationTime(*packetGenerationTime)
                                         : ClockParts{packetGenerationTimeSeconds, packetGenerationTimeSubSeconds},
                    packetCount) {}

TAVOPacket::TAVOPacket(TavoPacketType type, const Support::KeyedDecodingContainer& c) : TrailedPacket(type) {
    decodeIdentity<TavoPacketCodingKeys>(c);
    // A time stored as one real number goes through the same split as in the field-value
    // constructor, so both routes give the same clock parts.
    decodeGenerationTime<TavoPacketCodingKeys>(c, [](const auto&, double time) { return splitGenerationTime(time); });
    decodeData<TavoPacketCodingKeys>(c);
    decodeTrailer<TavoPacketCodingKeys>(c, hasSyncWord());
}

uint16_t TAVOPacket::expectedSync(TavoPacketType type) {
    return syncWord(type);
}

ClockParts TAVOPacket::splitGenerationTime(double time) {
    // In the unit the real-number time is read back in, so that a time given
    // as a real number comes back as that number.
    return PacketTimeCode::splitOrThrow(time);
}

void TAVOPacket::construct(const CCSDS& ccsds, size_t skip) {
    const auto& field = ccsds.data();
    const size_t trailer = hasSyncWord() ? 4 : 2;
    // The least size is 12 bytes with a sync word and 8 without, when skip is 0. This check must
    // stay ahead of the subtraction below, which is unsigned and would wrap on a shorter field.
    if (field.size() < 6 + skip + trailer) throw ShardmillError::incompletePacket();

    readHeader(ccsds);
    if (hasSyncWord() && !verifySync(ccsds))
        throw ShardmillError::wrongPacketSyncPattern(std::string(shortName(packetType())));
    readGenerationTime(ccsds);
    if (!verifyCRC(ccsds)) throw ShardmillError::wrongPacketCRC(std::string(shortName(packetType())));
    // A 100-byte field with skip 32 and a 4-byte trailer leaves 100 - 6 - 32 - 4 = 58 bytes,
    // starting at byte 38. A field of exactly the least size gives empty data.
    assignData(field.subspan(6 + skip, field.size() - 6 - skip - trailer));
}

void TAVOPacket::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    encodeIdentity<TavoPacketCodingKeys>(c);
    encodeGenerationTime<TavoPacketCodingKeys>(c);
    encodeOwnFields(c);
    encodeData<TavoPacketCodingKeys>(c);
    encodeTrailer<TavoPacketCodingKeys>(c, hasSyncWord());
}

} // namespace Shardmill
