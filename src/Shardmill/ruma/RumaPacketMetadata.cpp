/*
 * Fills a metadata record from the big-endian block of a packet or from its keyed form, and writes
 * that form. Both ways in refuse a version number other than 9. The keyed form goes group by group
 * in a fixed order: identity, fragment, processing.
 */
#include "Shardmill/ruma/RumaPacketMetadata.hpp"

#include <string>

#include <fmt/format.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/base/ShardmillLogger.hpp"
#include "Support/core/coding/Coding.hpp"

namespace Shardmill {

namespace {

uint16_t bigEndian16(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would not fit
// after shifting by 24.
uint32_t bigEndian32(std::span<const uint8_t> bytes, size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
           bytes[at + 3];
}

} // namespace

RumaPacketMetadata::RumaPacketMetadata(std::span<const uint8_t> metaData) {
    // The furthest read is the four-byte event time at 16 to 19, hence 20.
    if (metaData.size() < 20) throw ShardmillError::wrongPacketMetadata();

    // Checked before the fields, so a block with both a foreign version and an unknown data type
    // reports the version.
    const uint16_t version = bigEndian16(metaData, 14);
    if (version != 9) throw ShardmillError::unsupportedFSW(InstrumentType::ruma, std::to_string(version));

    aid = bigEndian32(metaData, 0);
    const auto type = RumaSciDataTypes::fromRawValue(metaData[4]);
    if (!type) throw ShardmillError::wrongDataType(InstrumentType::ruma, std::to_string(metaData[4]));
    dataType = *type;
    dataContent = RumaSciPacketContent(metaData[5]);
    // The flags are independent bits: 0x05 means compressed and packed but not fragmented.
    isCompressed = (metaData[7] & 0x01) != 0;
    isFragmented = (metaData[7] & 0x02) != 0;
    isPacked = (metaData[7] & 0x04) != 0;
    eventNumber = bigEndian16(metaData, 8);
    category = metaData[10];
    quality = metaData[11];
    fragmentOffset = bigEndian16(metaData, 12);
    eventTime = bigEndian32(metaData, 16);
    fswVersion = RumaFSW::version9;
    // Copies the bytes, so the record does not depend on the caller's buffer.
    rawData.emplace(metaData.begin(), metaData.end());

    static const std::shared_ptr<spdlog::logger> log = ShardmillLogger::logger();
    // Skips formatting the message for each packet when debug output is off.
    if (log->should_log(spdlog::level::debug)) {
        constexpr int line = __LINE__;
        log->log(spdlog::source_loc{"Shardmill/RumaPacketMetadata", line, "init(metaData:)"}, spdlog::level::debug,
                 fmt::format("RumaPacketMetadata.init(metaData:).{} RUMA FSW version 9", line));
    }
}

void RumaPacketMetadata::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    encodeIdentity(c);
    encodeFragment(c);
    encodeProcessing(c);
}

RumaPacketMetadata RumaPacketMetadata::decode(const Support::Decoder& decoder) {
    const auto c = decoder.keyedContainer();
    RumaPacketMetadata meta;
    c.decode("aid", meta.aid);
    c.decodeIfPresent("eventNumber", meta.eventNumber);
    // A stored "version" wins and leaves fswVersion as constructed; "fswVersion" is required only
    // without it.
    if (const auto version = c.decodeIfPresent<uint64_t>("version")) {
        if (*version != 9) throw ShardmillError::unsupportedFSW(InstrumentType::ruma, std::to_string(*version));
    } else {
        c.decode("fswVersion", meta.fswVersion);
    }
    meta.decodeFragment(c);
    meta.decodeProcessing(c);
    meta.decodeRawData(c);
    return meta;
}

} // namespace Shardmill
