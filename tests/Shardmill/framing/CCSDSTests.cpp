/*
 * Checks how CCSDS packets are taken from bytes, from streams and from files. A helper builds
 * packets with a known data pattern, and the tests put them behind one another or between junk and
 * compare what comes out. The primary header carries the data length less one, so complete octets
 * must have exactly the size it claims, and a stream that ends early gives no packet. The later
 * tests look for start words, in a file by offset and in a stream by reading on, and then check
 * how the header enumerations are coded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/framing/StartWordTable.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "TelemetryWriter/CCSDSPacketWriter.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using Shardmill::CCSDS;
using Shardmill::CCSDSPacketType;
using Shardmill::CCSDSSequenceFlag;
using Support::InputStream;

namespace {

std::unique_ptr<InputStream> openMemory(std::vector<uint8_t> bytes) {
    auto stream = InputStream::memory(std::move(bytes));
    stream->open();
    return stream;
}

bool equal(std::span<const uint8_t> a, const std::vector<uint8_t>& b) { return std::ranges::equal(a, b); }

// The result is 6 header octets and dataSize data octets. The data runs 1, 8, 15 and so on modulo
// 256, so octets that are lost or swapped show up in a comparison.
std::vector<uint8_t> packetBytes(uint16_t apid, std::size_t dataSize, uint16_t count = 0) {
    std::vector<uint8_t> data(dataSize);
    for (std::size_t i = 0; i < dataSize; ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    return TelemetryWriter::ccsdsPacket({.apid = apid, .sequenceCount = count}, data);
}

} // namespace

TEST(CCSDS, ParsesPrimaryHeader) {
    struct HeaderCase {
        std::array<uint8_t, 6> octets;
        int64_t version;
        CCSDSPacketType type;
        bool secondary;
        int64_t apid;
        CCSDSSequenceFlag flag;
        int64_t count;
        int64_t dataLength;
    };
    // The second row, traced: 0xFF01 is version 7 in the top three bits, then the type and
    // secondary header bits, both 1, then the APID 0x701 in eleven bits. 0x4009 has the flag 1 in
    // its top two bits and the count 9 below. The last two octets are the raw length field,
    // without the one added.
    const HeaderCase cases[] = {
        {{0x0D, 0x82, 0xC0, 0x05, 0x00, 0x0A}, 0, CCSDSPacketType::telemetry, true, 1410, CCSDSSequenceFlag::unsegmented, 5, 10},
        {{0xFF, 0x01, 0x40, 0x09, 0xFF, 0xFF}, 7, CCSDSPacketType::commanding, true, 0x701, CCSDSSequenceFlag::firstSegment, 9, 65535},
        {{0x00, 0x00, 0x3F, 0xFF, 0x00, 0x00}, 0, CCSDSPacketType::telemetry, false, 0, CCSDSSequenceFlag::continuationSegment, 0x3FFF, 0},
        {{0x17, 0xFF, 0x80, 0x00, 0x01, 0x00}, 0, CCSDSPacketType::commanding, false, 0x7FF, CCSDSSequenceFlag::lastSegment, 0, 256},
    };
    for (const auto& c : cases) {
        const auto packet = CCSDS::parseHeader(c.octets);
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->versionNumber(), c.version);
        EXPECT_EQ(packet->packetType(), c.type);
        EXPECT_EQ(packet->hasSecondaryHeader(), c.secondary);
        EXPECT_EQ(packet->apid(), c.apid);
        EXPECT_EQ(packet->sequenceFlag(), c.flag);
        EXPECT_EQ(packet->sequenceCount(), c.count);
        EXPECT_EQ(packet->dataLength(), c.dataLength);
        EXPECT_EQ(packet->primaryHeader(), c.octets);
        // Only the header was given, so there is no data and no byte is counted, whatever the
        // length field claims.
        EXPECT_TRUE(packet->data().empty());
        EXPECT_EQ(packet->readBytes(), 0);
    }
    EXPECT_EQ(CCSDS::parseHeader(cases[0].octets)->description(),
              "apid: 1410  length: 10  sequence count: 5  sequence flag: Unsegmented");
    const std::array<uint8_t, 7> seven{0x0D, 0x82, 0xC0, 0x05, 0x00, 0x0A, 0};
    // Exactly six octets make a header: five are refused, and so are seven, although the first six
    // would parse.
    EXPECT_FALSE(CCSDS::parseHeader(std::span(seven).first(5)));
    EXPECT_FALSE(CCSDS::parseHeader(seven));
}

TEST(CCSDS, CompleteOctetsMustMatchTheDataLength) {
    // The length field is 0, which stands for one data octet, so these 7 octets are one whole
    // packet.
    const std::vector<uint8_t> one{0x0D, 0x80, 0xC0, 0x00, 0x00, 0x00, 0xAB};
    const auto packet = CCSDS::fromBytes(one);
    ASSERT_TRUE(packet);
    EXPECT_TRUE(equal(packet->data(), {0xAB}));
    EXPECT_FALSE(packet->sfdu());

    // In place, the data field stays where it lies and the packet counts the given bytes.
    const auto inPlace = CCSDS::inPlace(one, 11);
    ASSERT_TRUE(inPlace);
    // The data points into the given vector, so those bytes must outlive a packet made in place.
    EXPECT_EQ(inPlace->data().data(), one.data() + 6);
    EXPECT_EQ(inPlace->apid(), packet->apid());
    EXPECT_EQ(inPlace->primaryHeader(), packet->primaryHeader());
    EXPECT_EQ(inPlace->readBytes(), 11);

    auto longer = one;
    longer.push_back(0);
    auto claimsTwo = one;
    claimsTwo[5] = 1;
    // Three mismatches: 8 octets where 7 are claimed, 7 where a length field of 1 asks for 8, and
    // 5, which is less than a header.
    for (const auto& octets : {std::span<const uint8_t>(longer), std::span<const uint8_t>(claimsTwo),
                               std::span<const uint8_t>(one).first(5)}) {
        EXPECT_FALSE(CCSDS::fromBytes(octets));
        EXPECT_FALSE(CCSDS::inPlace(octets, 0));
    }
}

TEST(CCSDS, ReadsPacketsFromAStream) {
    auto first = packetBytes(0x582, 11, 5);
    auto second = packetBytes(0x590, 65536, 6);
    TelemetryWriter::TelemetryFile file;
    file.packet(first).packet(second);
    auto stream = openMemory(file.contents());

    const auto a = CCSDS::read(*stream, 4);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->apid(), 0x582);
    EXPECT_EQ(a->dataLength(), 10);
    // The count passed in is carried on: 4 + 6 header octets + 11 data octets = 21.
    EXPECT_EQ(a->readBytes(), 21);
    EXPECT_TRUE(equal(a->data(), std::vector<uint8_t>(first.begin() + 6, first.end())));

    // The largest packet: a data length of 0xFFFF makes 65536 data octets.
    const auto b = CCSDS::read(*stream, 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->dataLength(), 0xFFFF);
    EXPECT_EQ(b->data().size(), 65536u);
    EXPECT_EQ(b->readBytes(), 65536 + 6);
    EXPECT_FALSE(CCSDS::read(*stream, 0));
}

TEST(CCSDS, ReadsPacketsInPlaceAcrossBlocks) {
    // A file stream with blocks smaller than the packets: a packet read in
    // place lies across two blocks, or is longer than a block, and must still
    // come out whole and in order, as a copying read gives it.
    TelemetryWriter::TemporaryDirectory directory;
    std::vector<std::vector<uint8_t>> packets;
    TelemetryWriter::TelemetryFile file;
    for (uint16_t i = 0; i < 40; ++i) {
        // Data sizes stay between 1 and 300 octets: packet 8 has 1 + 296 = 297, packet 9 wraps to
        // 1 + 33 = 34. This puts the packet borders at changing places within the blocks.
        packets.push_back(packetBytes(0x582, 1 + (i * 37) % 300, i));
        file.packet(packets.back());
    }
    packets.push_back(packetBytes(0x590, 65536, 40));
    file.packet(packets.back());
    const auto path = directory / "packets.bin";
    TelemetryWriter::writeFile(path, file.contents());
    for (std::size_t blockSize : {16u, 100u, 4096u}) {
        // Two streams on one file, since a read moves the position; both must stay level packet by
        // packet.
        auto inPlace = InputStream::file(path, blockSize);
        auto copied = InputStream::file(path, blockSize);
        inPlace->open();
        copied->open();
        for (const auto& bytes : packets) {
            const auto a = CCSDS::readInPlace(*inPlace, 0);
            const auto b = CCSDS::read(*copied, 0);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(a->primaryHeader(), b->primaryHeader());
            EXPECT_EQ(a->readBytes(), b->readBytes());
            EXPECT_TRUE(equal(a->data(), std::vector<uint8_t>(bytes.begin() + 6, bytes.end())));
        }
        EXPECT_EQ(inPlace->position(), copied->position());
        EXPECT_FALSE(CCSDS::readInPlace(*inPlace, 0));
    }
    // Cut off inside the data field: no packet, and the rest is taken.
    auto cut = packets[3];
    // Packet 3 has 1 + 111 = 112 data octets and 6 of header. The cut leaves 117 of 118, while the
    // length field still claims all 112.
    cut.resize(cut.size() - 1);
    TelemetryWriter::writeFile(path, cut);
    auto stream = InputStream::file(path, 16);
    stream->open();
    EXPECT_FALSE(CCSDS::readInPlace(*stream, 0));
    EXPECT_FALSE(stream->hasBytesAvailable());
    EXPECT_EQ(stream->position(), static_cast<int64_t>(cut.size()));
}

TEST(CCSDS, ReadAfterTheFirstWord) {
    auto bytes = packetBytes(0x582, 11);
    // The first word is already gone from the stream and is handed over as 0x0D82. The packet puts
    // it back at the front of its header and counts it too: 6 + 11 = 17.
    auto stream = openMemory(std::vector<uint8_t>(bytes.begin() + 2, bytes.end()));
    const auto packet = CCSDS::read(*stream, 0x0D82, 0);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->primaryHeader()[0], 0x0D);
    EXPECT_EQ(packet->primaryHeader()[1], 0x82);
    EXPECT_EQ(packet->readBytes(), 17);
}

TEST(CCSDS, StreamEndingInsideAPacketGivesNone) {
    // Header with data length 3, then only 2 octets: no packet, and the stream is left empty.
    auto stream = openMemory({0x0D, 0x80, 0xC0, 0x00, 0x00, 0x03, 1, 2});
    EXPECT_FALSE(CCSDS::read(*stream, 0));
    EXPECT_FALSE(stream->hasBytesAvailable());
    auto shortHeader = openMemory({0x0D, 0x80, 0xC0});
    EXPECT_FALSE(CCSDS::read(*shortHeader, 0));
}

TEST(CCSDS, FileSearchFindsTheFirstStartWordAtAnEvenDistance) {
    TelemetryWriter::TemporaryDirectory directory;
    const auto packet = packetBytes(0x582, 4);
    // The expected offset counts from skip, not from the start of the file: with ten octets in
    // front and a skip of 4, the packet is at 6. An empty value means that nothing was found.
    struct SearchCase {
        std::vector<uint8_t> prefix;
        int64_t skip;
        std::optional<int64_t> expected;
    };
    const SearchCase cases[] = {
        {{}, 0, 0},
        {{1, 2, 3, 4, 5, 6}, 0, 6},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4, 6},
        // Start word at an odd octet (3 and 4) is not seen; the packet's own later words are not start words.
        {{1, 2, 3}, 0, std::nullopt},
        {{}, 1000, std::nullopt},
    };
    for (const auto& c : cases) {
        auto bytes = c.prefix;
        bytes.insert(bytes.end(), packet.begin(), packet.end());
        const auto path = directory / "search.bin";
        TelemetryWriter::writeFile(path, bytes);
        EXPECT_EQ(CCSDS::searchForPacket(uint16_t{0x0D82}, path, c.skip), c.expected);
        const std::array<uint16_t, 2> list{0x0D60, 0x0D82};
        EXPECT_EQ(CCSDS::searchForPacket(list, path, c.skip), c.expected);
    }
    // The last row had no prefix, so the file now holds just the packet. The first two searches
    // fail for their words alone, the other two for lack of a file, and none of them throws.
    const auto path = directory / "search.bin";
    EXPECT_FALSE(CCSDS::searchForPacket(uint16_t{0x0D60}, path, 0));
    EXPECT_FALSE(CCSDS::searchForPacket(std::span<const uint16_t>{}, path, 0));
    EXPECT_FALSE(CCSDS::searchForPacket(uint16_t{0x0D82}, std::nullopt, 0));
    EXPECT_FALSE(CCSDS::searchForPacket(uint16_t{0x0D82}, directory / "missing.bin", 0));
}

TEST(CCSDS, InStreamSearchSkipsJunkWords) {
    const auto first = packetBytes(0x580, 4, 1);
    const auto second = packetBytes(0x590, 9, 2);
    TelemetryWriter::TelemetryFile file;
    // Each junk run is two octets long, which keeps both start words at an even distance in the
    // stream.
    file.bytes(std::vector<uint8_t>{0x00, 0x01}).packet(first).bytes(std::vector<uint8_t>{0xAA, 0xBB}).packet(second);
    auto stream = openMemory(file.contents());
    const Shardmill::StartWordTable tavoStartWords(Shardmill::TavoPacketTypes::startWords());
    const auto a = CCSDS::searchForPacketStart(*stream, tavoStartWords);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->apid(), 0x580);
    bool found = false;
    const auto b = CCSDS::searchForPacketStart(*stream, tavoStartWords, &found);
    ASSERT_TRUE(b);
    EXPECT_TRUE(found);
    EXPECT_EQ(b->apid(), 0x590);
    EXPECT_EQ(b->readBytes(), 15); // the two junk octets are not counted
    // The stream is used up. found was true after the second search and has to be set back to
    // false.
    EXPECT_FALSE(CCSDS::searchForPacketStart(*stream, tavoStartWords, &found));
    EXPECT_FALSE(found);

    // A Ruma start word is no Tavo start word: the in-stream search passes over it.
    auto ruma = openMemory(packetBytes(0x560, 4));
    EXPECT_FALSE(CCSDS::searchForPacketStart(*ruma, tavoStartWords, &found));
    EXPECT_FALSE(found);
}

TEST(CCSDS, SequenceFlagIsCodedAsItsRawValue) {
    EXPECT_EQ(Support::JSONEncoder().encode(std::vector<CCSDSSequenceFlag>{CCSDSSequenceFlag::unsegmented,
                                                                           CCSDSSequenceFlag::continuationSegment}),
              "[3,0]");
    EXPECT_EQ(Support::JSONDecoder().decode<CCSDSSequenceFlag>("1"), CCSDSSequenceFlag::firstSegment);
    // The flag has two bits, so its raw values are 0 to 3, and 4 must be refused instead of turned
    // into some flag.
    EXPECT_THROW(Support::JSONDecoder().decode<CCSDSSequenceFlag>("4"), Support::DecodingError);
    EXPECT_EQ(Support::text(CCSDSSequenceFlag::lastSegment), "Last segment");
    EXPECT_FALSE(Support::fromRaw<CCSDSPacketType>(int64_t{2}));
}
