// Typed packet construction: each CCSDS packet becomes the record of its
// instrument's packet family, chosen by APID.

#include <fmt/format.h>

#include "Shardmill/extraction/PacketStreamExtractor.hpp"
#include "Shardmill/qor/QORPacketType.hpp"
#include "Shardmill/qor/QorHkPacket.hpp"
#include "Shardmill/qor/QorHrdPacket.hpp"
#include "Shardmill/qor/QorSci2HkPacket.hpp"
#include "Shardmill/qor/QorScience2Packet.hpp"
#include "Shardmill/qor/QorScience3Packet.hpp"
#include "Shardmill/qor/QorSciencePacket.hpp"
#include "Shardmill/ruma/RumaAdcRegPacket.hpp"
#include "Shardmill/ruma/RumaAnalogHKPacket.hpp"
#include "Shardmill/ruma/RumaAutonomyPacket.hpp"
#include "Shardmill/ruma/RumaCmdlogPacket.hpp"
#include "Shardmill/ruma/RumaDumpPacket.hpp"
#include "Shardmill/ruma/RumaDwellPacket.hpp"
#include "Shardmill/ruma/RumaEvtMsgPacket.hpp"
#include "Shardmill/ruma/RumaEvtlogPacket.hpp"
#include "Shardmill/ruma/RumaHwPacket.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "Shardmill/ruma/RumaPmlogPacket.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "Shardmill/ruma/RumaSwPacket.hpp"
#include "Shardmill/ruma/RumaTablePacket.hpp"
#include "Shardmill/packet/ShardmillError.hpp"
#include "Shardmill/packet/ShardmillLogger.hpp"
#include "Shardmill/tavo/TAVOPacket.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"

namespace Shardmill {

namespace {

constexpr std::string_view signature = "extractPacket(from:)";

void logError(int line, const std::string& text) {
    const auto& logger = ShardmillLogger::logger();
    if (logger->should_log(spdlog::level::err))
        logger->error("{} {}", ShardmillLogger::prefix("PacketStreamExtractor", signature, line), text);
}

template <typename Record>
std::shared_ptr<Packet> make(const CCSDS& ccsds) {
    return std::make_shared<Record>(ccsds);
}

std::shared_ptr<Packet> rumaRecord(RumaPacketType type, const CCSDS& ccsds) {
    switch (type) {
    case RumaPacketType::autonomy: return make<RumaAutonomyPacket>(ccsds);
    case RumaPacketType::analogHK: return make<RumaAnalogHKPacket>(ccsds);
    case RumaPacketType::evtlog: return make<RumaEvtlogPacket>(ccsds);
    case RumaPacketType::pmlog: return make<RumaPmlogPacket>(ccsds);
    case RumaPacketType::cmdlog: return make<RumaCmdlogPacket>(ccsds);
    case RumaPacketType::hw: return make<RumaHwPacket>(ccsds);
    case RumaPacketType::sw: return make<RumaSwPacket>(ccsds);
    case RumaPacketType::dump: return make<RumaDumpPacket>(ccsds);
    case RumaPacketType::ftable: return make<RumaTablePacket>(ccsds);
    case RumaPacketType::dwell: return make<RumaDwellPacket>(ccsds);
    case RumaPacketType::evtmsg: return make<RumaEvtMsgPacket>(ccsds);
    case RumaPacketType::adcReg: return make<RumaAdcRegPacket>(ccsds);
    case RumaPacketType::sciData: return make<RumaSciDataPacket>(ccsds);
    case RumaPacketType::undefined: break;
    }
    return nullptr;
}

std::shared_ptr<Packet> tavoRecord(TavoPacketType type, const CCSDS& ccsds) {
    return std::shared_ptr<Packet>(TAVOPacket::record(type, ccsds));
}

// The Qor records a stream gives; the other Qor types give no packet.
std::shared_ptr<Packet> qorRecord(QORPacketType type, const CCSDS& ccsds) {
    switch (type) {
    case QORPacketType::science: return make<QorSciencePacket>(ccsds);
    case QORPacketType::hk: return make<QorHkPacket>(ccsds);
    case QORPacketType::hrd: return make<QorHrdPacket>(ccsds);
    case QORPacketType::science2: return make<QorScience2Packet>(ccsds);
    case QORPacketType::science3: return make<QorScience3Packet>(ccsds);
    case QORPacketType::sci2hk: return make<QorSci2HkPacket>(ccsds);
    default: return nullptr;
    }
}

} // namespace

std::shared_ptr<Packet> PacketStreamExtractor::extractPacket(const CCSDS& ccsds) const {
    const int64_t apid = ccsds.apid();
    // A failed sync check names the packet's type; through the BDS emulator the
    // packet is dropped instead.
    auto checked = [&](std::string_view typeName, auto build) -> std::shared_ptr<Packet> {
        try {
            return build();
        } catch (const ShardmillError& error) {
            if (error.errorCase() != ShardmillError::Case::wrongPacketSyncPattern) throw;
            if (isBDSEmulator_) return nullptr;
            throw ShardmillError::wrongPacketSyncPattern(std::string(typeName));
        }
    };

    switch (instrument_) {
    case InstrumentType::tavo: {
        const auto type = TavoPacketTypes::fromAPID(apid);
        if (!type || *type == TavoPacketType::undefined) {
            const std::string text = fmt::format("Tavo packet APID {} is undefined!", apid);
            logError(__LINE__, text);
            throw ShardmillError::undefinedPacketAPID(text);
        }
        return checked(shortName(*type), [&] { return tavoRecord(*type, ccsds); });
    }
    case InstrumentType::ruma: {
        const auto type = RumaPacketTypes::fromAPID(apid);
        if (!type || *type == RumaPacketType::undefined) {
            const std::string text = fmt::format("RUMA packet APID {:04X} is undefined!", apid);
            logError(__LINE__, text);
            throw ShardmillError::undefinedPacketAPID(text);
        }
        return checked(shortName(*type), [&] { return rumaRecord(*type, ccsds); });
    }
    case InstrumentType::qor: {
        if ((apid & 0x7C0) != 0x6C0) return nullptr;
        const auto type = QORPacketTypes::fromRawValue(apid & 0x3F);
        if (!type) {
            const std::string text = fmt::format("QOR packet APID {} is undefined!", apid);
            logError(__LINE__, text);
            throw ShardmillError::undefinedPacketAPID(text);
        }
        return qorRecord(*type, ccsds);
    }
    case InstrumentType::hek:
        logError(__LINE__, "HEK not implemented yet");
        throw ShardmillError::unknownInstrument();
    case InstrumentType::unknown: break;
    }
    logError(__LINE__, "Undefined instrument");
    throw ShardmillError::unknownInstrument();
}

} // namespace Shardmill
