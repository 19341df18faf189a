/*
 * Parses the metadata block of a science packet into fields. The version is settled first, because
 * it selects the layout, and the layout decides which offsets hold which field. Multi-byte values
 * are big-endian, apart from the middle layout's fragment offset. A copy of the block is kept
 * beside the parsed fields.
 */
#include "Shardmill/tavo/TavoPacketMetadata.hpp"

#include <string>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/base/ShardmillLogger.hpp"

namespace Shardmill {

namespace {

// The furthest read is the four-byte version word at 24, which ends at byte 27, so one size check
// covers every fixed offset below.
constexpr size_t bytesRead = 28;

uint16_t be16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

uint32_t be32(std::span<const uint8_t> b, size_t at) {
    // The casts come before the shifts because a byte of 0x80 or more, promoted to signed int,
    // would not fit once shifted left by 24.
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

} // namespace

std::optional<TavoPacketMetadata::Layout> TavoPacketMetadata::layout(TavoFSW version) {
    switch (version) {
    case TavoFSW::version1:
    case TavoFSW::version2: return Layout::early;
    case TavoFSW::version3:
    case TavoFSW::version4: return Layout::middle;
    case TavoFSW::version7: return std::nullopt;
    default: return Layout::current;
    }
}

TavoPacketMetadata::TavoPacketMetadata(std::span<const uint8_t> block) {
    if (block.size() < bytesRead) throw ShardmillError::wrongPacketMetadata();

    uint32_t versionWord = be32(block, 24);
    // A zero word at 24 sends the search to bytes 14 and 15. If these are zero too, the lookup
    // turns 0 into version 1.
    if (versionWord == 0) versionWord = be16(block, 14);
    if (versionWord > 0xFFFF) throw ShardmillError::unsupportedFSW(InstrumentType::tavo, std::to_string(versionWord));
    fswVersion = TavoFSWs::fromVersionNumber(static_cast<uint16_t>(versionWord));

    // Dereferencing is sound because fromVersionNumber has already thrown for version 7, the one
    // version without a layout.
    const Layout kind = *layout(fswVersion);
    if (kind == Layout::early) {
        apid = be32(block, 0);
        aid = be32(block, 4);
        timestamp1 = be16(block, 10);
        timestamp2 = be32(block, 12);
        eventNumber = be16(block, 18);
        pktCount = be32(block, 20);
    } else {
        aid = be32(block, 0);
        auto type = TavoSciDataTypes::fromRaw(block[4]);
        if (!type) throw ShardmillError::wrongDataType(InstrumentType::tavo, std::to_string(block[4]));
        dataType = *type;
        dataContent = TavoSciPacketContent(block[5]);
        // Version 3 gets this content flag whatever byte 5 says.
        if (fswVersion == TavoFSW::version3) dataContent.insert(TavoSciPacketContent::ionGridWaveform);
        const uint8_t flags = block[7];
        // Flags of 0x05, for example, mean compressed and not fragmented, and also packed in the
        // current layout.
        isCompressed = (flags & 0x01) != 0;
        isFragmented = (flags & 0x02) != 0;
        eventNumber = be16(block, 8);
        if (kind == Layout::middle) {
            timestamp1 = be16(block, 10);
            // Low byte first here: 0x34 in byte 12 and 0x12 in byte 13 give 0x1234.
            fragmentOffset = static_cast<uint32_t>(block[13]) << 8 | block[12];
            timestamp2 = be32(block, 16);
        } else {
            isPacked = (flags & 0x04) != 0;
            category = block[10];
            quality = block[11];
            fragmentOffset = be16(block, 12);
            eventTime = be32(block, 16);
        }
    }
    // Keeps the whole block as passed, including bytes past 27 that the parser does not read.
    rawData = std::vector<uint8_t>(block.begin(), block.end());

    auto& logger = *ShardmillLogger::logger();
    if (logger.should_log(spdlog::level::debug)) {
        // The + 1 points at the log call on the next line, so the two must stay adjacent for the
        // reported line to be right.
        constexpr int line = __LINE__ + 1;
        logger.log(spdlog::source_loc{"Shardmill/TavoPacketMetadata", line, "init(metaData:)"}, spdlog::level::debug,
                   "TavoPacketMetadata.init(metaData:).{} TAVO {}", line, description(fswVersion));
    }
}

} // namespace Shardmill
