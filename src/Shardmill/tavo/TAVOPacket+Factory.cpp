/*
 * Hands the static makers of the base class on to TavoRecordKinds, so callers get a concrete
 * record through a TAVOPacket pointer while this base stays free of any choice of kind.
 */
#include "Shardmill/tavo/TAVOPacket.hpp"
#include "Shardmill/tavo/TavoRecordKinds.hpp"

namespace Shardmill {

std::unique_ptr<TAVOPacket> TAVOPacket::record(TavoPacketType type, const CCSDS& ccsds) {
    return TavoRecordKinds::record(type, ccsds);
}

std::unique_ptr<TAVOPacket> TAVOPacket::packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                               int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                               uint32_t packetGenerationTimeSeconds,
                                               uint16_t packetGenerationTimeSubSeconds, int64_t packetCount) {
    // The empty optional in the real-number time slot is what makes the record use the seconds and
    // sub-seconds passed after it.
    return TavoRecordKinds::memberwise(apid, uuid, sequenceFlag, sequenceCount, length, std::move(data), std::nullopt,
                                       packetGenerationTimeSeconds, packetGenerationTimeSubSeconds, packetCount);
}

std::unique_ptr<TAVOPacket> TAVOPacket::packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                               int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                               int64_t packetCount, double packetGenerationTime) {
    // With a real-number time present the constructor splits that time, so the two zeros are
    // placeholders and never reach the record.
    return TavoRecordKinds::memberwise(apid, uuid, sequenceFlag, sequenceCount, length, std::move(data),
                                       packetGenerationTime, 0, 0, packetCount);
}

} // namespace Shardmill
