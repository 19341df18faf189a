/*
 * Builds records from stored field values by forwarding both packet overloads to
 * RumaRecordKinds::memberwise, which selects the record kind by APID. They differ only in how the
 * generation time travels: as seconds and sub-seconds, or as one real number.
 */
#include "Shardmill/ruma/RumaPacket.hpp"
#include "Shardmill/ruma/RumaRecordKinds.hpp"

namespace Shardmill {

std::unique_ptr<RumaPacket> RumaPacket::packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                               int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                               uint32_t packetGenerationTimeSeconds,
                                               uint16_t packetGenerationTimeSubSeconds, int64_t packetCount) {
    // The nullopt makes the RumaPacket constructor use the explicit seconds and sub-seconds.
    return RumaRecordKinds::memberwise(apid, uuid, sequenceFlag, sequenceCount, length, std::move(data), std::nullopt,
                                       packetGenerationTimeSeconds, packetGenerationTimeSubSeconds, packetCount);
}

std::unique_ptr<RumaPacket> RumaPacket::packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                               int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                               double packetGenerationTime, int64_t packetCount) {
    // The two zeros only fill the parameter list: given a real number, the RumaPacket constructor
    // ignores them.
    return RumaRecordKinds::memberwise(apid, uuid, sequenceFlag, sequenceCount, length, std::move(data),
                                       packetGenerationTime, 0, 0, packetCount);
}

} // namespace Shardmill
