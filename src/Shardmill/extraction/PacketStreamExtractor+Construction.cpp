// Typed packet construction: each CCSDS packet becomes the record of its
// instrument's packet family, chosen by APID through the instrument's row.

#include <fmt/format.h>

#include "Shardmill/extraction/PacketStreamExtractor.hpp"
#include "Shardmill/packet/InstrumentProfile.hpp"
#include "Shardmill/packet/ShardmillError.hpp"
#include "Shardmill/packet/ShardmillLogger.hpp"

namespace Shardmill {

namespace {

constexpr std::string_view signature = "extractPacket(from:)";

void logError(int line, const std::string& text) {
    const auto& logger = ShardmillLogger::logger();
    if (logger->should_log(spdlog::level::err))
        logger->error("{} {}", ShardmillLogger::prefix("PacketStreamExtractor", signature, line), text);
}

} // namespace

std::shared_ptr<Packet> PacketStreamExtractor::extractPacket(const CCSDS& ccsds) const {
    const int64_t apid = ccsds.apid();
    const InstrumentProfile& profile = instrumentProfile(instrument_);
    if (!profile.record) {
        logError(__LINE__, std::string(profile.unsupportedText));
        throw ShardmillError::unknownInstrument();
    }
    if (profile.ownsAPID && !profile.ownsAPID(apid)) return nullptr;
    const auto typeName = profile.packetTypeName(apid);
    if (!typeName) {
        const std::string text = fmt::format(fmt::runtime(profile.undefinedAPIDText), apid);
        logError(__LINE__, text);
        throw ShardmillError::undefinedPacketAPID(text);
    }
    if (!profile.hasTrailer) return profile.record(apid, ccsds);
    // A failed sync check names the packet's type; through the BDS emulator the
    // packet is dropped instead.
    try {
        return profile.record(apid, ccsds);
    } catch (const ShardmillError& error) {
        if (error.errorCase() != ShardmillError::Case::wrongPacketSyncPattern) throw;
        if (isBDSEmulator_) return nullptr;
        throw ShardmillError::wrongPacketSyncPattern(std::string(*typeName));
    }
}

} // namespace Shardmill
