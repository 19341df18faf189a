#include "Shardmill/packet/ShardmillError.hpp"
#include "Shardmill/tavo/TAVOPacket.hpp"
#include "Shardmill/tavo/TavoAdcRegPacket.hpp"
#include "Shardmill/tavo/TavoAdpPacket.hpp"
#include "Shardmill/tavo/TavoCatalogListPacket.hpp"
#include "Shardmill/tavo/TavoCmdlogPacket.hpp"
#include "Shardmill/tavo/TavoDumpPacket.hpp"
#include "Shardmill/tavo/TavoDwellPacket.hpp"
#include "Shardmill/tavo/TavoEvtMsgPacket.hpp"
#include "Shardmill/tavo/TavoEvtlogPacket.hpp"
#include "Shardmill/tavo/TavoHwPacket.hpp"
#include "Shardmill/tavo/TavoPmlogPacket.hpp"
#include "Shardmill/tavo/TavoSciCatalogPacket.hpp"
#include "Shardmill/tavo/TavoSciDataPacket.hpp"
#include "Shardmill/tavo/TavoSciFetchPacket.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "Shardmill/tavo/TavoSwPacket.hpp"
#include "Shardmill/tavo/TavoTablePacket.hpp"

namespace Shardmill {

namespace {

// Builds the record of the kind `apid` names with its field-value constructor.
std::unique_ptr<TAVOPacket> make(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag flag, int64_t count,
                                 int64_t length, std::vector<uint8_t> data, std::optional<double> time,
                                 uint32_t seconds, uint16_t subSeconds, int64_t packetCount) {
    const auto type = TavoPacketTypes::fromAPID(apid);
    if (!type || *type == TavoPacketType::undefined) throw ShardmillError::undefinedPacketAPID(std::to_string(apid));

    auto build = [&]<typename Record>() -> std::unique_ptr<TAVOPacket> {
        return std::make_unique<Record>(uuid, flag, count, length, std::move(data), time, seconds, subSeconds,
                                        packetCount);
    };
    switch (*type) {
    case TavoPacketType::status: return build.operator()<TavoStatusPacket>();
    case TavoPacketType::adp: return build.operator()<TavoAdpPacket>();
    case TavoPacketType::evtlog: return build.operator()<TavoEvtlogPacket>();
    case TavoPacketType::pmlog: return build.operator()<TavoPmlogPacket>();
    case TavoPacketType::cmdlog: return build.operator()<TavoCmdlogPacket>();
    case TavoPacketType::hw: return build.operator()<TavoHwPacket>();
    case TavoPacketType::sw: return build.operator()<TavoSwPacket>();
    case TavoPacketType::dump: return build.operator()<TavoDumpPacket>();
    case TavoPacketType::ftable: return build.operator()<TavoTablePacket>();
    case TavoPacketType::dwell: return build.operator()<TavoDwellPacket>();
    case TavoPacketType::evtmsg: return build.operator()<TavoEvtMsgPacket>();
    case TavoPacketType::catalogList: return build.operator()<TavoCatalogListPacket>();
    case TavoPacketType::adcReg: return build.operator()<TavoAdcRegPacket>();
    case TavoPacketType::sciData: return build.operator()<TavoSciDataPacket>();
    case TavoPacketType::sciFetch: return build.operator()<TavoSciFetchPacket>();
    case TavoPacketType::sciCatalog: return build.operator()<TavoSciCatalogPacket>();
    case TavoPacketType::undefined: break;
    }
    throw ShardmillError::undefinedPacketAPID(std::to_string(apid));
}

} // namespace

std::unique_ptr<TAVOPacket> TAVOPacket::packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                               int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                               uint32_t packetGenerationTimeSeconds,
                                               uint16_t packetGenerationTimeSubSeconds, int64_t packetCount) {
    return make(apid, uuid, sequenceFlag, sequenceCount, length, std::move(data), std::nullopt,
                packetGenerationTimeSeconds, packetGenerationTimeSubSeconds, packetCount);
}

std::unique_ptr<TAVOPacket> TAVOPacket::packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                               int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                               int64_t packetCount, double packetGenerationTime) {
    return make(apid, uuid, sequenceFlag, sequenceCount, length, std::move(data), packetGenerationTime, 0, 0,
                packetCount);
}

} // namespace Shardmill
