#include <string>

#include "Shardmill/ruma/RumaAdcRegPacket.hpp"
#include "Shardmill/ruma/RumaAnalogHKPacket.hpp"
#include "Shardmill/ruma/RumaAutonomyPacket.hpp"
#include "Shardmill/ruma/RumaCmdlogPacket.hpp"
#include "Shardmill/ruma/RumaDumpPacket.hpp"
#include "Shardmill/ruma/RumaDwellPacket.hpp"
#include "Shardmill/ruma/RumaEvtMsgPacket.hpp"
#include "Shardmill/ruma/RumaEvtlogPacket.hpp"
#include "Shardmill/ruma/RumaHwPacket.hpp"
#include "Shardmill/ruma/RumaPacket.hpp"
#include "Shardmill/ruma/RumaPmlogPacket.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "Shardmill/ruma/RumaSwPacket.hpp"
#include "Shardmill/ruma/RumaTablePacket.hpp"
#include "Shardmill/packet/ShardmillError.hpp"

namespace Shardmill {

namespace {

// The record the APID names, made memberwise; the two time arguments follow
// the memberwise rule (a given real-number time wins).
std::unique_ptr<RumaPacket> make(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag flag, int64_t count,
                                 int64_t length, std::vector<uint8_t> data, std::optional<double> time,
                                 uint32_t seconds, uint16_t subSeconds, int64_t packetCount) {
    using T = RumaPacketType;
    auto plain = [&]<T Kind>() -> std::unique_ptr<RumaPacket> {
        return std::make_unique<RumaPacketRecord<Kind>>(uuid, flag, count, length, std::move(data), time, seconds,
                                                        subSeconds, packetCount);
    };
    switch (RumaPacket::packetType(apid)) {
    case T::autonomy: return plain.template operator()<T::autonomy>();
    case T::analogHK: return plain.template operator()<T::analogHK>();
    case T::evtlog: return plain.template operator()<T::evtlog>();
    case T::pmlog: return plain.template operator()<T::pmlog>();
    case T::cmdlog: return plain.template operator()<T::cmdlog>();
    case T::hw: return plain.template operator()<T::hw>();
    case T::sw: return plain.template operator()<T::sw>();
    case T::dump: return plain.template operator()<T::dump>();
    case T::ftable: return plain.template operator()<T::ftable>();
    case T::dwell: return plain.template operator()<T::dwell>();
    case T::evtmsg: return plain.template operator()<T::evtmsg>();
    case T::adcReg: return plain.template operator()<T::adcReg>();
    case T::sciData:
        return std::make_unique<RumaSciDataPacket>(uuid, flag, count, length, data, time, seconds, subSeconds,
                                                   packetCount);
    case T::undefined:
        break;
    }
    throw ShardmillError::undefinedPacketAPID(std::to_string(apid));
}

} // namespace

std::unique_ptr<RumaPacket> RumaPacket::packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                               int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                               uint32_t packetGenerationTimeSeconds,
                                               uint16_t packetGenerationTimeSubSeconds, int64_t packetCount) {
    return make(apid, uuid, sequenceFlag, sequenceCount, length, std::move(data), std::nullopt,
                packetGenerationTimeSeconds, packetGenerationTimeSubSeconds, packetCount);
}

std::unique_ptr<RumaPacket> RumaPacket::packet(int64_t apid, const Support::UUID& uuid, CCSDSSequenceFlag sequenceFlag,
                                               int64_t sequenceCount, int64_t length, std::vector<uint8_t> data,
                                               double packetGenerationTime, int64_t packetCount) {
    return make(apid, uuid, sequenceFlag, sequenceCount, length, std::move(data), packetGenerationTime, 0, 0,
                packetCount);
}

} // namespace Shardmill
