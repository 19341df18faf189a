/*
 * Checks how a TAVO metadata block is parsed into fields. The version is found first, from the
 * word in bytes 24 to 27 or, when that is zero, from bytes 14 and 15, and it selects one of three
 * layouts for the remaining bytes. The tests build blocks with the telemetry writer, change single
 * bytes where a position or byte order matters, and compare the fields. Fields that a layout lacks
 * must stay at their defaults, and bad blocks must be refused with a specific error.
 */
#include <gtest/gtest.h>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/tavo/TavoPacketMetadata.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"

using namespace Shardmill;
using TelemetryWriter::TavoMetadataFields;

namespace {

TavoPacketMetadata parse(const TavoMetadataFields& fields) {
    const auto block = TelemetryWriter::tavoMetadataBlock(fields);
    return TavoPacketMetadata(block);
}

// Takes a span so that shortened blocks can be passed too. If the block is accepted, the failure
// is recorded and a placeholder error is returned, so the caller's comparisons can still run.
ShardmillError failure(std::span<const uint8_t> block) {
    try {
        TavoPacketMetadata metadata(block);
    } catch (const ShardmillError& error) {
        return error;
    }
    ADD_FAILURE() << "block was accepted";
    return ShardmillError::unknownError("none");
}

} // namespace

// Version 2 uses the early layout, which has an apid and a packet count but no data type, content
// or flags. The bytes changed below must not disturb the fields next to them.
TEST(TavoPacketMetadata, EarlyLayout) {
    TavoMetadataFields fields{.version = 2, .aid = 0xCAFE0001, .eventNumber = 42, .apid = 0x590, .pktCount = 3,
                              .timestamp1 = 0x5678, .timestamp2 = 0x01020304};
    auto block = TelemetryWriter::tavoMetadataBlock(fields);
    block[8] = 0x12; // the high half of the timestamp1 word is not read
    block[9] = 0x34;
    block[16] = 0xAA; // nor the high half of the event word
    block[17] = 0xBB;
    block[14] = 0x00; // the middle layout's version bytes count only when bytes 24-27 are zero
    // These two bytes are also the low half of timestamp2, so 0x01020304 turns into 0x01020005.
    // Had they been taken as the version, the block would read as version 5.
    block[15] = 0x05;
    TavoPacketMetadata m(block);
    EXPECT_EQ(m.fswVersion, TavoFSW::version2);
    EXPECT_EQ(m.aid, 0xCAFE0001u);
    EXPECT_EQ(m.timestamp1, 0x5678u);
    EXPECT_EQ(m.timestamp2, 0x01020005u); // bytes 12-15 are the whole word
    EXPECT_EQ(m.eventNumber, 42);
    EXPECT_EQ(m.apid, 0x590u);
    EXPECT_EQ(m.pktCount, 3u);
    EXPECT_EQ(m.dataType, TavoSciDataType::undefined);
    EXPECT_TRUE(m.dataContent.isEmpty());
    EXPECT_FALSE(m.isFragmented || m.isCompressed || m.isPacked);
    EXPECT_EQ(m.fragmentOffset, 0u);
    ASSERT_TRUE(m.rawData);
    // rawData keeps the block as received, including the bytes that no field uses.
    EXPECT_TRUE(std::equal(m.rawData->begin(), m.rawData->end(), block.begin(), block.end()));
}

TEST(TavoPacketMetadata, VersionWordsPickTheLayout) {
    // With both version places zero, the number is 0, so an all-zero block is accepted.
    std::array<uint8_t, 32> zero{};
    EXPECT_EQ(TavoPacketMetadata(zero).fswVersion, TavoFSW::version1); // version number 0 reads as version 1

    auto current = TelemetryWriter::tavoMetadataBlock({.version = 5});
    EXPECT_EQ(TavoPacketMetadata(current).fswVersion, TavoFSW::version5);
    // The word is big-endian, so byte 27 is its lowest byte and 0x08 gives version 8.
    current[27] = 0x08; // a nonzero word in bytes 24-27 takes precedence
    EXPECT_EQ(TavoPacketMetadata(current).fswVersion, TavoFSW::version8);
}

TEST(TavoPacketMetadata, MiddleAndCurrentLayouts) {
    TavoMetadataFields fields{.aid = 77, .dataType = 0x08, .dataContent = 0x0F, .compressed = true,
                              .fragmented = true, .packed = true, .eventNumber = 513, .category = 9, .quality = 200,
                              .fragmentOffset = 0x0100, .eventTime = 0xDEADBEEF, .timestamp1 = 0x1111,
                              .timestamp2 = 0x22223333};
    struct Case { int version; uint8_t content; bool packed; };
    // Version 3 reports content 0x4F for a written 0x0F, so bit 0x40 is added for that version
    // alone among these cases. The packed flag is written as true throughout but is reported only
    // from version 5 on.
    for (const Case c : {Case{3, 0x4F, false}, Case{4, 0x0F, false}, Case{5, 0x0F, true}, Case{9, 0x0F, true}}) {
        fields.version = c.version;
        auto m = parse(fields);
        EXPECT_EQ(m.fswVersion, *TavoFSWs::fromRaw(c.version));
        EXPECT_EQ(m.aid, 77u);
        EXPECT_EQ(m.dataType, TavoSciDataType::midGainWaveform);
        EXPECT_EQ(m.dataContent.rawValue, c.content) << c.version;
        EXPECT_TRUE(m.isCompressed);
        EXPECT_TRUE(m.isFragmented);
        EXPECT_EQ(m.isPacked, c.packed);
        // 513 is 0x0201, so swapped bytes would give 258 instead.
        EXPECT_EQ(m.eventNumber, 513);
        EXPECT_EQ(m.fragmentOffset, 256u);
        EXPECT_FALSE(m.apid || m.pktCount);
        // Versions up to 4 carry two timestamps, later ones carry category, quality and event
        // time. The group that is not carried must be zero, though the writer was given values for
        // both.
        if (c.version <= 4) {
            EXPECT_EQ(m.timestamp1, 0x1111u);
            EXPECT_EQ(m.timestamp2, 0x22223333u);
            EXPECT_EQ(m.category + m.quality + m.eventTime, 0u);
        } else {
            EXPECT_EQ(m.category, 9u);
            EXPECT_EQ(m.quality, 200u);
            EXPECT_EQ(m.eventTime, 0xDEADBEEFu);
            EXPECT_EQ(m.timestamp1 + m.timestamp2, 0u);
        }
    }
}

// The same bytes 01 00 are little-endian in the middle layout and big-endian in the current one,
// giving 1 and 256. A shared reader for both would break one of them.
TEST(TavoPacketMetadata, FragmentOffsetByteOrder) {
    auto middle = TelemetryWriter::tavoMetadataBlock({.version = 4});
    auto current = TelemetryWriter::tavoMetadataBlock({.version = 6});
    for (auto* block : {&middle, &current}) {
        (*block)[12] = 0x01;
        (*block)[13] = 0x00;
    }
    EXPECT_EQ(TavoPacketMetadata(middle).fragmentOffset, 1u);
    EXPECT_EQ(TavoPacketMetadata(current).fragmentOffset, 256u);
}

TEST(TavoPacketMetadata, RefusesBadBlocks) {
    // 3 is not a known data type. The detail text is the plain number, and what() adds the wording
    // around it.
    auto block = TelemetryWriter::tavoMetadataBlock({.version = 5, .dataType = 0x03});
    auto error = failure(block);
    EXPECT_EQ(error.errorCase(), ShardmillError::Case::wrongDataType);
    EXPECT_STREQ(error.what(), "Wrong TAVO Science Data Type 3");

    block = TelemetryWriter::tavoMetadataBlock({.version = 4, .dataType = 0x09});
    EXPECT_EQ(failure(block).text(), "9");

    block = TelemetryWriter::tavoMetadataBlock({.version = 7});
    error = failure(block);
    EXPECT_EQ(error.errorCase(), ShardmillError::Case::unsupportedFSW);
    EXPECT_EQ(error.text(), "FSW version 7 is not supported yet!");

    block = TelemetryWriter::tavoMetadataBlock({.version = 10});
    EXPECT_EQ(failure(block).text(), "10");

    block = {};
    block[24] = 0x00;
    // Cut to 16 bits, 65536 would become 0 and pass as version 1, so the range must be checked
    // before narrowing.
    block[25] = 0x01; // 65536 does not fit a 16-bit version number
    error = failure(block);
    EXPECT_EQ(error.errorCase(), ShardmillError::Case::unsupportedFSW);
    EXPECT_EQ(error.text(), "65536");

    const auto good = TelemetryWriter::tavoMetadataBlock({.version = 9});
    // The last byte needed is byte 27, the end of the version word. So 27 bytes are refused, while
    // 28 are enough even though a full block has 32.
    EXPECT_EQ(failure(std::span(good).first(27)).errorCase(), ShardmillError::Case::wrongPacketMetadata);
    EXPECT_NO_THROW(TavoPacketMetadata(std::span(good).first(28)));
}
