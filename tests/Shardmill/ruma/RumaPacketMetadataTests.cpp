/*
 * Decodes Ruma packet metadata from byte blocks made by the writer, some of them altered by hand
 * to reach values at fixed positions. A block is refused if it is shorter than 20 bytes, then if
 * its software version is not 9, then if its data type is unknown, and each refusal has its own
 * message. The data content is a bit set and may hold several members, whereas the data type has
 * to be a single known value.
 */
#include <gtest/gtest.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/ruma/RumaPacketMetadata.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"

using namespace Shardmill;
using TelemetryWriter::RumaMetadataSpec;

namespace {
RumaPacketMetadata metadataOf(const std::vector<uint8_t>& block) { return RumaPacketMetadata(block); }

std::vector<uint8_t> block(RumaMetadataSpec spec) { return TelemetryWriter::rumaMetadataBlock(spec); }

// Turns the outcome into text, so one comparison covers both a wrong message and a missing
// exception, which shows up as "no error". Exceptions of other types pass through and fail the
// test.
std::string failure(const std::vector<uint8_t>& bytes) {
    try {
        metadataOf(bytes);
    } catch (const ShardmillError& error) {
        return error.what();
    }
    return "no error";
}
} // namespace

TEST(RumaPacketMetadata, DecodesEveryField) {
    RumaMetadataSpec spec;
    spec.aid = 0xDEADBEEF;
    spec.dataType = 0x08;
    // 0x0B is 1 + 2 + 8, which stands for the header, high-gain and mid-gain members expected in
    // the description.
    spec.dataContent = 0x0B;
    spec.isFragmented = true;
    spec.eventNumber = 0x1234;
    spec.category = 0xFF;
    spec.quality = 7;
    spec.fragmentOffset = 0x0102;
    spec.eventTime = 0x89ABCDEF;
    spec.filler = 0x5A;
    const auto bytes = block(spec);
    const auto meta = metadataOf(bytes);
    EXPECT_EQ(meta.aid, 0xDEADBEEFu);
    EXPECT_EQ(meta.dataType, RumaSciDataType::midGainWaveform);
    EXPECT_EQ(meta.dataContent.description(), "Header, highGainWaveform, midGainWaveform");
    EXPECT_TRUE(meta.isFragmented);
    EXPECT_FALSE(meta.isCompressed || meta.isPacked);
    EXPECT_EQ(meta.eventNumber, 0x1234);
    EXPECT_EQ(meta.category, 255u);
    EXPECT_EQ(meta.quality, 7u);
    EXPECT_EQ(meta.fragmentOffset, 258u);
    EXPECT_EQ(meta.eventTime, 0x89ABCDEFu);
    EXPECT_EQ(meta.fswVersion, RumaFSW::version9);
    EXPECT_EQ(meta.rawData, bytes); // skipped bytes are kept

    // Bytes 6 and 25 feed no decoded field. Changing them alters rawData alone, and since equality
    // includes rawData, it has to be copied over before the two can compare equal.
    auto other = bytes;
    other[6] = 0;
    other[25] = 0x11;
    auto same = metadataOf(other);
    same.rawData = meta.rawData;
    EXPECT_EQ(same, meta);
}

TEST(RumaPacketMetadata, FlagsAndDataTypes) {
    // The flags are bit 0 for compressed, bit 1 for fragmented and bit 2 for packed. The upper
    // five bits are ignored, so 0xF8 sets none of them.
    struct FlagCase { uint8_t byte; bool compressed, fragmented, packed; };
    for (auto c : {FlagCase{0x07, true, true, true}, FlagCase{0x01, true, false, false},
                   FlagCase{0x02, false, true, false}, FlagCase{0xF8, false, false, false}}) {
        auto bytes = block({});
        bytes[7] = c.byte;
        const auto meta = metadataOf(bytes);
        EXPECT_EQ(meta.isCompressed, c.compressed) << int(c.byte);
        EXPECT_EQ(meta.isFragmented, c.fragmented) << int(c.byte);
        EXPECT_EQ(meta.isPacked, c.packed) << int(c.byte);
    }
    struct TypeCase { uint8_t byte; std::optional<RumaSciDataType> type; };
    // 0x03 would be a valid pair of members in a content set, but as a data type it names no
    // single kind and is refused, as is 0x80.
    for (auto c : {TypeCase{0x08, RumaSciDataType::midGainWaveform}, TypeCase{0x04, RumaSciDataType::lowGainWaveform},
                   TypeCase{0x00, RumaSciDataType::undefined}, TypeCase{0x40, RumaSciDataType::ionGridWaveform},
                   TypeCase{0x03, std::nullopt}, TypeCase{0x80, std::nullopt}}) {
        RumaMetadataSpec spec;
        spec.dataType = c.byte;
        if (c.type)
            EXPECT_EQ(metadataOf(block(spec)).dataType, *c.type);
        else
            EXPECT_EQ(failure(block(spec)), "Wrong RUMA Science Data Type " + std::to_string(c.byte));
    }
}

TEST(RumaPacketMetadata, OnlyVersionNineAndWholeBlocks) {
    auto bytes = block({});
    // The version is a big-endian pair at bytes 14 and 15: 0x00 0x0A is 10. Swapping the order of
    // 9 gives 0x0900, or 2304, which shows that the high byte is read too.
    bytes[14] = 0x00;
    bytes[15] = 0x0A;
    EXPECT_EQ(failure(bytes), "Unsupported RUMA FSW version 10");
    bytes[14] = 0x09;
    bytes[15] = 0x00;
    EXPECT_EQ(failure(bytes), "Unsupported RUMA FSW version 2304");
    RumaMetadataSpec both;
    both.fswVersion = 8;
    both.dataType = 3;
    EXPECT_EQ(failure(block(both)), "Unsupported RUMA FSW version 8"); // the version is checked first

    // Twenty bytes are the least that parses, even though the writer's block is longer. At 19 the
    // block is refused, and so is an empty one.
    const auto whole = block({});
    EXPECT_EQ(failure(std::vector<uint8_t>(whole.begin(), whole.begin() + 19)), "Wrong packet metadata");
    EXPECT_EQ(failure({}), "Wrong packet metadata");
    EXPECT_NO_THROW(metadataOf(std::vector<uint8_t>(whole.begin(), whole.begin() + 20)));
}

TEST(RumaSciPacketContent, DescriptionFollowsMemberOrder) {
    // Members are listed in declared order, not by bit value: 0x0D is 1 + 4 + 8, yet mid gain (8)
    // comes before low gain (4).
    EXPECT_EQ(RumaSciPacketContent(0x0D).description(), "Header, midGainWaveform, lowGainWaveform");
    EXPECT_EQ(RumaSciPacketContent(0x80).description(), "");
    EXPECT_EQ(RumaSciPacketContent().description(), "");
    RumaSciPacketContent set{RumaSciPacketContent::header, RumaSciPacketContent::ionGridWaveform};
    // Header is 0x01 and the ion grid is 0x40, which together make 0x41. Removing the header
    // leaves a set equal to the single remaining member.
    EXPECT_EQ(set.rawValue, 0x41);
    EXPECT_TRUE(set.contains(RumaSciPacketContent::header));
    set.remove(RumaSciPacketContent::header);
    EXPECT_EQ(set, RumaSciPacketContent::ionGridWaveform);
    // Bit 7 has no member, so a full byte counts seven and 0x80 alone is described by an empty
    // string.
    EXPECT_EQ(RumaSciPacketContent(0xFF).memberCount(), 7);
    EXPECT_EQ(description(RumaSciDataType::header), "header");
}
