/*
 * Builds the concrete Tavo packet record that belongs to an APID and returns it as its base type.
 * Two public overloads take the generation time in different forms and bring it into one argument
 * list for `make`. That function maps the APID to a packet type, and the type to a record class.
 * An APID without a record class ends in an exception, so no null pointer is returned.
 */
#include "Shardmill/ShardmillError.hpp"
#include "Shardmill/TAVOPacket.hpp"
#include "Shardmill/TavoAdcRegPacket.hpp"
#include "Shardmill/TavoAdpPacket.hpp"
#include "Shardmill/TavoCatalogListPacket.hpp"
#include "Shardmill/TavoCmdlogPacket.hpp"
#include "Shardmill/TavoDumpPacket.hpp"
#include "Shardmill/TavoDwellPacket.hpp"
#include "Shardmill/TavoEvtMsgPacket.hpp"
#include "Shardmill/TavoEvtlogPacket.hpp"
#include "Shardmill/TavoHwPacket.hpp"
#include "Shardmill/TavoPmlogPacket.hpp"
#include "Shardmill/TavoSciCatalogPacket.hpp"
#include "Shardmill/TavoSciDataPacket.hpp"
#include "Shardmill/TavoSciFetchPacket.hpp"
#include "Shardmill/TavoStatusPacket.hpp"
#include "Shardmill/TavoSwPacket.hpp"
#include "Shardmill/TavoTablePacket.hpp"

namespace Shardmill {

namespace {

// Builds the record of the kind `apid` names with its field-value constructor.
std::unique_ptr<TAVOPacket> make(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag flag, int64_t count,
                                 int64_t length, std::vector<uint8_t> data, std::optional<double> time,
                                 uint32_t seconds, uint16_t subSeconds, int64_t packetCount) {
    // An APID outside the known set and one mapped to `undefined` fail alike, before `data` is
    // moved; the error carries the APID in decimal.
    const auto type = TavoPacketTypes::fromAPID(apid);
    if (!type || *type == TavoPacketType::undefined) throw ShardmillError::undefinedPacketAPID(std::to_string(apid));

    // Every record class must offer a constructor with exactly this argument order. The lambda
    // moves `data` out, so it may run only once per call, which the returning cases below ensure.
    auto build = [&]<typename Record>() -> std::unique_ptr<TAVOPacket> {
        return std::make_unique<Record>(uuid, flag, count, length, std::move(data), time, seconds, subSeconds,
                                        packetCount);
    };
    // The record class cannot be deduced from arguments, hence the explicit `operator()` calls.
    // There is no default case, so a compiler can warn when a new enumerator lacks one. A new
    // packet type needs its header included above and a case here.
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
    // `undefined` was already rejected above; this throw ends the path for a value that matches no
    // returning case.
    throw ShardmillError::undefinedPacketAPID(std::to_string(apid));
}

} // namespace

// Takes the time as seconds and sub-seconds and passes nullopt for the floating-point time, which
// leaves the record to work from the two counters.
std::unique_ptr<TAVOPacket> TAVOPacket::packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                               int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                               uint32_t packetGenerationTimeSeconds,
                                               uint16_t packetGenerationTimeSubSeconds, int64_t packetCount) {
    return make(apid, uuid, sequenceFlag, sequenceCount, length, std::move(data), std::nullopt,
                packetGenerationTimeSeconds, packetGenerationTimeSubSeconds, packetCount);
}

// Takes the time as one floating-point number and passes zero for both counters. The packet count
// comes before the time here; integer and double convert into each other implicitly, so swapped
// arguments would still compile.
std::unique_ptr<TAVOPacket> TAVOPacket::packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                               int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                               int64_t packetCount, double packetGenerationTime) {
    return make(apid, uuid, sequenceFlag, sequenceCount, length, std::move(data), packetGenerationTime, 0, 0,
                packetCount);
}

} // namespace Shardmill
