// Typed packet construction: each CCSDS packet becomes the record of its
// instrument's packet family, chosen by APID through the instrument's row.

#include <fmt/format.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/base/ShardmillLogger.hpp"
#include "Shardmill/extraction/PacketStreamExtractor.hpp"
#include "Shardmill/profile/InstrumentProfile.hpp"

namespace Shardmill {

namespace {

constexpr std::string_view signature = "extractPacket(from:)";

void logError(int line, const std::string& text) {
    const auto& logger = ShardmillLogger::logger();
    if (logger->should_log(spdlog::level::err))
        logger->error("{} {}", ShardmillLogger::prefix("PacketStreamExtractor", signature, line), text);
}

// The record `make` answers; a failed sync check names the packet's type, and
// through the BDS emulator the packet is dropped instead.
template <typename Make>
std::shared_ptr<Packet> withSyncNamed(const InstrumentProfile& profile, int64_t apid, bool isBDSEmulator, Make&& make) {
    try {
        return make();
    } catch (const ShardmillError& error) {
        if (!profile.hasTrailer || error.errorCase() != ShardmillError::Case::wrongPacketSyncPattern) throw;
        if (isBDSEmulator) return nullptr;
        throw ShardmillError::wrongPacketSyncPattern(std::string(profile.packetTypeName(apid).value_or("")));
    }
}

} // namespace

std::shared_ptr<Packet> PacketStreamExtractor::extractPacket(const CCSDS& ccsds) const {
    const int64_t apid = ccsds.apid();
    const InstrumentProfile& profile = instrumentProfile(instrument_);
    if (const RecordMaker maker = makers_[static_cast<size_t>(apid) & (makers_.size() - 1)])
        return withSyncNamed(profile, apid, isBDSEmulator_, [&] { return maker(ccsds); });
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
    return withSyncNamed(profile, apid, isBDSEmulator_, [&] { return profile.record(apid, ccsds); });
}

} // namespace Shardmill
