/*
 * Checks how a RUMA science packet is built from raw telemetry and what it then answers about its
 * event, its samples and its header. The helpers describe a metadata block, let the telemetry
 * writer turn it and a payload into bytes, pass those through a CCSDS packet and construct the
 * packet under test, so expectations can be stated in terms of the input. A data field holds a
 * 6-byte time code, a 32-byte metadata block, the data and a 4-byte trailer. Several cases also
 * rebuild a packet from its stored payload, which must give the same metadata, data and header.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "../PacketTesting.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/ruma/RumaEventHeader.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "TelemetryWriter/CCSDSPacketWriter.hpp"
#include "TelemetryWriter/EventHeaderWriter.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"

using namespace Shardmill;
using TelemetryWriter::RumaMetadataSpec;
using TelemetryWriter::RumaPacketSpec;

namespace {

// The bytes run 1, 2, 3 and so on, so data cut at a wrong offset compares unequal. The uint8_t
// counter wraps: index 254 holds 255, index 255 holds 0, and the 1000-byte payloads repeat this
// cycle.
std::vector<uint8_t> counting(size_t count) {
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), uint8_t{1});
    return bytes;
}

// The tests rely on these defaults: type 0x04 is a low gain waveform, content 0x0F names four
// fragments, and the aid and event number together form the event key.
RumaMetadataSpec waveform(uint8_t dataType = 0x04) {
    RumaMetadataSpec meta;
    meta.aid = 0xA1B2C3D4;
    meta.dataType = dataType;
    meta.dataContent = 0x0F;
    meta.eventNumber = 3;
    return meta;
}

// The spec is taken by value, so setting the sequence count here leaves the caller's spec
// unchanged. The count 17 reappears as "SQ: 17" in the description. Errors from the constructor
// pass through to the caller, which the refusal tests need.
RumaSciDataPacket science(const RumaMetadataSpec& meta, const std::vector<uint8_t>& payload, RumaPacketSpec spec = {}) {
    spec.sequenceCount = 17;
    return RumaSciDataPacket(ccsdsOf(TelemetryWriter::rumaSciencePacket(spec, meta, payload)));
}

} // namespace

TEST(RumaSciDataPacket, SplitsMetadataBlockAndPayload) {
    const auto payload = counting(22);
    const auto packet = science(waveform(), payload);
    EXPECT_TRUE(std::ranges::equal(packet.data(), payload)); // a 64-byte data field gives 64 - 4 - 38 bytes
    // The CCSDS length field stores the data field size minus one, hence 63 for 64 bytes.
    EXPECT_EQ(packet.length(), 63);
    EXPECT_EQ(packet.metaData().aid, 0xA1B2C3D4u);
    EXPECT_EQ(packet.sync(), 0x3333);
    EXPECT_EQ(packet.apid(), 0x590);
    EXPECT_TRUE(packet.isScience());
    EXPECT_EQ(packet.eventKey(), (EventKey{3, 0xA1B2C3D4}));
    // The aid fills the upper 32 bits and the event number the lower ones, so records of one event
    // share this value.
    EXPECT_EQ(packet.eventIdentifier(), (uint64_t{0xA1B2C3D4} << 32) | 3);
    EXPECT_EQ(packet.description(),
              "(APID: 0x590) RUMA science transfer packets SQ: 17 - event #3 lowGainWaveform frag.: false offset 0");
    std::string line = "Extracted #1: ";
    // appendDescription must add to the line it is given and keep the text already there.
    packet.appendDescription(line);
    EXPECT_EQ(line, "Extracted #1: " + packet.description());

    // The stored payload is the metadata block followed by the data, with time code and trailer
    // removed. That is why it is enough to rebuild the packet below.
    const auto block = TelemetryWriter::rumaMetadataBlock(waveform());
    std::vector<uint8_t> expectedPayload = block;
    expectedPayload.insert(expectedPayload.end(), payload.begin(), payload.end());
    EXPECT_EQ(packet.payload(), expectedPayload);

    // The payload rebuilds the same record memberwise.
    const RumaSciDataPacket rebuilt(packet.uuid(), packet.sequenceFlag(), packet.sequenceCount(), packet.length(),
                                    packet.payload(), std::nullopt, packet.packetGenerationTimeSeconds(),
                                    packet.packetGenerationTimeSubSeconds(), packet.packetCount());
    EXPECT_EQ(rebuilt.metaData(), packet.metaData());
    EXPECT_TRUE(std::ranges::equal(rebuilt.data(), packet.data()));
    EXPECT_EQ(rebuilt.apid(), 0x590);
}

// Without a secondary header there is no time code in front of the block, so block and data start
// 6 bytes earlier. The data must still begin right behind the block, and the generation time reads
// as zero.
TEST(RumaSciDataPacket, PayloadNeverOverlapsTheMetadataBlock) {
    RumaPacketSpec spec;
    spec.secondaryHeader = false;
    const auto payload = counting(10);
    const auto packet = science(waveform(), payload, spec);
    EXPECT_TRUE(std::ranges::equal(packet.data(), payload));
    EXPECT_EQ(packet.packetGenerationTimeSeconds(), 0u);
}

// Each packet here carries several faults at once, and the one reported shows the order of the
// checks: software version, data type, sync pattern, CRC. Both trailer faults stay in place while
// the metadata faults are removed one by one.
TEST(RumaSciDataPacket, MetadataFaultsComeBeforeTrailerFaults) {
    RumaPacketSpec broken;
    broken.corruptCRC = true;
    broken.sync = 0x1234;
    auto meta = waveform();
    meta.fswVersion = 10;
    auto error = errorOf([&] { science(meta, counting(8), broken); });
    EXPECT_EQ(error.errorCase(), ShardmillError::Case::unsupportedFSW);
    EXPECT_STREQ(error.what(), "Unsupported RUMA FSW version 10");

    meta = waveform(0x03);
    EXPECT_STREQ(errorOf([&] { science(meta, counting(8), broken); }).what(), "Wrong RUMA Science Data Type 3");

    EXPECT_STREQ(errorOf([&] { science(waveform(), counting(8), broken); }).what(),
                 "Wrong Science Transfer packet sync pattern");
    // Clearing the override gives the packet its regular sync pattern again, so the corrupt CRC is
    // the only fault left.
    broken.sync.reset();
    EXPECT_STREQ(errorOf([&] { science(waveform(), counting(8), broken); }).what(),
                 "Wrong Science Transfer packet CRC");
}

TEST(RumaSciDataPacket, ShortPacketsAreRefused) {
    // 42 bytes (time code, metadata block, trailer) is the least a science packet holds.
    const auto empty = science(waveform(), {});
    EXPECT_TRUE(empty.data().empty());
    EXPECT_TRUE(empty.eventData().empty());
    EXPECT_EQ(empty.dataLength(), 0);

    const auto block = TelemetryWriter::rumaMetadataBlock(waveform());
    RumaPacketSpec spec;
    spec.apid = 0x590;
    // The largest case keeps 31 of 32 block bytes: 6 + 31 + 4 = 41, one less than the minimum. The
    // valid trailer means that only the missing metadata can cause the refusal.
    for (size_t kept : {size_t{0}, size_t{10}, size_t{31}}) {
        // time code plus part of the block, sealed with a valid trailer
        std::vector<uint8_t> field{0, 0, 0, 1, 0, 0};
        field.insert(field.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(kept));
        EXPECT_THROW(RumaSciDataPacket(ccsdsOf(TelemetryWriter::sealedRumaPacket(spec, field))), ShardmillError) << kept;
    }
    // Here the block is complete but at most 3 of the 4 trailer bytes follow, so 6 + 32 + 3 = 41
    // is again one byte short.
    for (size_t extra : {size_t{0}, size_t{1}, size_t{3}}) {
        // time code and whole block but no room for the trailer behind them
        std::vector<uint8_t> field{0, 0, 0, 1, 0, 0};
        field.insert(field.end(), block.begin(), block.end());
        field.insert(field.end(), extra, 0x33);
        TelemetryWriter::PacketHeader header;
        header.apid = 0x590;
        EXPECT_THROW(RumaSciDataPacket(ccsdsOf(TelemetryWriter::ccsdsPacket(header, field))), ShardmillError) << extra;
    }
    // The memberwise constructor gets a payload without time code or trailer, so its own minimum
    // is the 32-byte block, and 31 bytes must be refused.
    EXPECT_EQ(errorOf([&] {
                  RumaSciDataPacket(Support::UUID(), CCSDSSequenceFlag::unsegmented, 0, 0, counting(31), std::nullopt,
                                    0, 0, -1);
              }).errorCase(),
              ShardmillError::Case::incompletePacket);
}

TEST(RumaSciDataPacket, EventAnswers) {
    auto meta = waveform(0x08);
    auto packet = science(meta, counting(100));
    EXPECT_EQ(packet.dataTypeValue(), 8);
    EXPECT_FALSE(packet.expectedEventDataLength());
    EXPECT_FALSE(packet.header());

    // The fragment count is the number of set bits among the low seven. Bit 7 does not count: 0x80
    // gives 0, and 0xFF gives 7 just as 0x7F does.
    struct ContentCase { uint8_t content; int64_t count; };
    for (const auto& c : {ContentCase{0x0F, 4}, ContentCase{0x80, 0}, ContentCase{0x7F, 7}, ContentCase{0xFF, 7}}) {
        meta.dataContent = c.content;
        EXPECT_EQ(science(meta, {}).expectedFragmentCount(), c.count) << int(c.content);
    }

    // The first fragment's data begins with the 260-byte event header.
    meta.fragmentOffset = 0;
    auto first = science(meta, counting(1000));
    // 1000 bytes less the 260-byte header leave 740. The pointer check below requires eventData to
    // be a view into data rather than a copy, so it is valid only as long as the packet's bytes
    // are.
    ASSERT_EQ(first.eventData().size(), 740u);
    EXPECT_EQ(first.eventData().data(), first.data().data() + 260);
    EXPECT_TRUE(science(meta, counting(260)).eventData().empty());
    // A later fragment carries no event header, so all 1000 bytes are event data.
    meta.fragmentOffset = 5;
    EXPECT_EQ(science(meta, counting(1000)).eventData().size(), 1000u);
}

TEST(RumaSciDataPacket, SamplesAndTheirLocations) {
    struct Case {
        uint8_t dataType; bool packed; int64_t firstSample, endSample;
        std::vector<std::pair<int64_t, int64_t>> locations;
    };
    // The fragment offset counts 4-byte words, and 40 bytes hold ten of them, so each case covers
    // words 10 to 19. A location is the byte offset of the sample's word plus the sample's index
    // in that word. For three samples a word, sample 35 lies in word 35 / 3 = 11 at index 2, which
    // gives (11 - 10) * 4 + 2 = 6.
    const Case cases[] = {
        {0x02, true, 30, 60, {{30, 0}, {31, 1}, {35, 6}, {59, 38}}},    // high gain, three samples a word
        {0x40, true, 20, 40, {{21, 1}, {22, 4}, {39, 37}}},            // ion grid, two a word
        {0x40, false, 10, 20, {{12, 8}, {10, 0}}},                     // unpacked
        {0x10, false, 10, 20, {{19, 36}}},
    };
    for (const auto& c : cases) {
        auto meta = waveform(c.dataType);
        meta.isPacked = c.packed;
        meta.fragmentOffset = 10;
        const auto packet = science(meta, counting(40));
        SCOPED_TRACE(testing::Message() << int(c.dataType) << (c.packed ? " packed" : ""));
        EXPECT_EQ(packet.bytesPerSample(), c.packed ? 2 : 4);
        // Five samples on either side of the range are tried too, so both the inclusive start and
        // the exclusive end are checked.
        for (int64_t i = c.firstSample - 5; i < c.endSample + 5; ++i)
            EXPECT_EQ(packet.containsSample(i), i >= c.firstSample && i < c.endSample) << i;
        for (auto [sample, location] : c.locations) EXPECT_EQ(packet.sampleLocation(sample), location) << sample;
    }

    // An event header record has no samples, even when marked as packed: no index is contained and
    // the location is -1.
    auto meta = waveform(0x01);
    meta.isPacked = true;
    const auto header = science(meta, counting(40));
    for (int64_t i : {-1, 0, 5, 30, 1000}) {
        EXPECT_FALSE(header.containsSample(i));
        EXPECT_EQ(header.sampleLocation(i), -1);
    }
    const auto wave = science(waveform(0x02), counting(40));
    // The extreme indices must be rejected without the arithmetic on them overflowing.
    EXPECT_EQ(wave.sampleLocation(INT64_MIN), -1);
    EXPECT_FALSE(wave.containsSample(INT64_MAX));
}

TEST(RumaSciDataPacket, HeaderPacketsDecodeTheEventHeader) {
    auto writer = TelemetryWriter::EventHeaderWriter::withBlocks(4, 8, 2, 3, 3);
    writer.fields.packetLength = 100;
    auto payload = writer.bytes();
    payload.insert(payload.end(), {1, 2, 3}); // bytes that fill no word
    const auto meta = waveform(0x01);
    const auto packet = science(meta, payload);
    ASSERT_TRUE(packet.header());
    EXPECT_EQ(packet.header()->packetLength, 100);
    EXPECT_EQ(packet.header()->rawData, writer.words());
    // The packet length of 100 gives 4 * 100 + 4 = 404 bytes.
    EXPECT_EQ(packet.expectedEventDataLength(), 404);

    // The payload rebuilds the same header memberwise.
    const RumaSciDataPacket rebuilt(Support::UUID(), CCSDSSequenceFlag::unsegmented, 0, 0, packet.payload(),
                                    std::nullopt, 0, 0, -1);
    ASSERT_TRUE(rebuilt.header());
    EXPECT_EQ(rebuilt.header()->rawData, packet.header()->rawData);

    // Too short for 64 words: kept without header, nothing read beyond the data.
    auto shortPacket = science(meta, std::vector<uint8_t>(payload.begin(), payload.begin() + 255));
    EXPECT_FALSE(shortPacket.header());
    shortPacket.loadHeader();
    EXPECT_FALSE(shortPacket.header());
    EXPECT_FALSE(shortPacket.expectedEventDataLength());

    // A waveform record never has one.
    auto wave = science(waveform(), payload);
    wave.loadHeader();
    EXPECT_FALSE(wave.header());
}
