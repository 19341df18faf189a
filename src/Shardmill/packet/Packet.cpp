/*
 * Holds what packet records of different families share: filling header fields, JSON text, and
 * reading and checking the trailer. The trailer readers test the data size themselves, while
 * crcOver relies on its callers for that. The two log functions are reached from the header's
 * inline checks only after a check has failed, which keeps formatting out of the normal path.
 */
#include "Shardmill/packet/Packet.hpp"

#include <fmt/format.h>

#include "Shardmill/base/ShardmillLogger.hpp"
#include "Shardmill/framing/CRC16.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

namespace Shardmill {

void Packet::setHeader(const CCSDS& ccsds) {
    setApid(ccsds.apid());
    setSequenceFlag(ccsds.sequenceFlag());
    setSequenceCount(ccsds.sequenceCount());
    setLength(ccsds.dataLength());
}

std::optional<std::string> Packet::jsonString() const {
    try {
        return Support::JSONEncoder().encode(*this);
    } catch (const std::exception&) {
        // Only standard exceptions turn into "none"; anything else thrown while encoding passes
        // through.
        return std::nullopt;
    }
}

std::optional<uint16_t> Packet::trailerSync(const CCSDS& ccsds) {
    const auto& data = ccsds.data();
    const size_t n = data.size();
    if (n < 4) return std::nullopt;
    // Low byte first: 0x34 followed by 0x12 reads as 0x1234. The CRC below has the opposite order.
    return static_cast<uint16_t>(data[n - 4] | (data[n - 3] << 8));
}

std::optional<uint16_t> Packet::trailerCRC(const CCSDS& ccsds) {
    const auto& data = ccsds.data();
    const size_t n = data.size();
    if (n < 2) return std::nullopt;
    return static_cast<uint16_t>((data[n - 2] << 8) | data[n - 1]);
}

std::optional<uint16_t> Packet::computeCRC(const CCSDS& ccsds) {
    // With fewer than 3 bytes the CRC would cover no data byte, and below 2 the subtraction in
    // crcOver would wrap around.
    if (ccsds.data().size() < 3) return std::nullopt;
    return crcOver(ccsds);
}

uint16_t Packet::crcOver(const CCSDS& ccsds) {
    // In one pass where the header lies before the data.
    if (const auto octets = ccsds.octets(); !octets.empty())
        return CRC16::update(CRC16::initialValue, octets.first(octets.size() - 2));
    // Header and data lie apart here, so the header's CRC seeds the second update. That equals one
    // pass: with 6 header and 10 data bytes, 6 + 8 bytes are covered either way.
    const auto data = ccsds.data();
    const uint16_t header = CRC16::update(CRC16::initialValue, {ccsds.primaryHeader().data(), ccsds.primaryHeader().size()});
    return CRC16::update(header, data.first(data.size() - 2));
}

void Packet::logWrongSync(uint16_t sync, uint16_t crc, std::string_view typeName, const char* source) {
    auto& log = *ShardmillLogger::logger();
    // Testing the level first avoids building the text when warnings are switched off.
    if (log.should_log(spdlog::level::warn)) {
        constexpr int line = 181;
        log.log(spdlog::source_loc{source, line, "verifySync(of:)"}, spdlog::level::warn,
                fmt::format("{}.verifySync(of:).{} Wrong SYNC: {:4X} CRC: {:4X})", typeName, line, sync, crc));
    }
}

void Packet::logWrongCRC(uint16_t computed, uint16_t crc, std::string_view typeName, const char* source) {
    auto& log = *ShardmillLogger::logger();
    if (log.should_log(spdlog::level::err)) {
        constexpr int line = 170;
        log.log(spdlog::source_loc{source, line, "verifyCRC(of:)"}, spdlog::level::err,
                fmt::format("{}.verifyCRC(of:).{} wrong CRC: have {} should be {}", typeName, line, computed, crc));
    }
}

} // namespace Shardmill
