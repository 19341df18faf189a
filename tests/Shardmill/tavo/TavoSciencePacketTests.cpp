/*
 * Checks how a science or fetch packet is read, queried and written as JSON across the flight
 * software versions. The helpers build a payload of a metadata block followed by a fragment, then
 * pass it either through a full CCSDS packet or straight to the field-value constructor. The
 * version in the metadata decides how the rest is read: versions 1 and 2 place a packet by its
 * packet count, later ones by data type and fragment offset. A header is parsed on construction
 * but is not written to JSON, so a decoded record has none until loadHeader is called.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "../PacketTesting.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/tavo/science/TavoSciDataPacket.hpp"
#include "Shardmill/tavo/science/TavoSciFetchPacket.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "TelemetryWriter/EventHeaderWriter.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"

using namespace Shardmill;
using TelemetryWriter::TavoMetadataFields;

namespace {

// Byte i holds first + i cut to 8 bits, so long runs wrap: with the default start, index 255 holds
// 0. The distinct neighbours make a shifted or truncated fragment show up in comparisons.
std::vector<uint8_t> counting(size_t n, uint8_t first = 1) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// A science packet of `apid` with the metadata `fields` and the fragment, as read from telemetry.
CCSDS sciencePacket(const TavoMetadataFields& fields, const std::vector<uint8_t>& fragment, uint16_t apid = 0x590,
                    uint16_t sequenceCount = 17) {
    // The result of fromBytes is dereferenced unchecked, so the fields must give a packet that
    // parses. Tests of refused metadata must fail later, in the packet constructor.
    auto spec = TelemetryWriter::tavoPacketSpec(apid, TelemetryWriter::tavoSciencePayload(fields, fragment));
    spec.sequenceCount = sequenceCount;
    return *CCSDS::fromBytes(TelemetryWriter::tavoPacket(spec));
}

// A header fragment whose packet length is `packetLength` words.
std::vector<uint8_t> headerBytes(int64_t packetLength) {
    // The writer gives 256 bytes, the 64 words a header needs. Only packetLength is varied, so a
    // test can recognise its own header by that number.
    auto writer = TelemetryWriter::EventHeaderWriter::withBlocks(1, 1, 1, 1, 9);
    writer.fields.packetLength = packetLength;
    return writer.bytes();
}

// The record of a field-value construction from a metadata block and fragment.
TavoSciDataPacket fromFields(const TavoMetadataFields& fields, const std::vector<uint8_t>& fragment) {
    // This way in skips the CCSDS layer and its trailer, so only the metadata block and the
    // fragment shape the result.
    const auto bytes = TelemetryWriter::tavoSciencePayload(fields, fragment);
    return TavoSciDataPacket(Support::UUID(), CCSDSSequenceFlag::unsegmented, 3, 0, bytes, std::nullopt, 1, 2, -1);
}

TavoSciDataPacket decoded(const TavoSciDataPacket& packet, const std::function<void(nlohmann::json&)>& edit = {}) {
    // The edit runs on the parsed JSON before decoding, which allows records that no payload can
    // produce, such as version 7. jsonString must hold a value here, so the packet passed in needs
    // a version with a layout.
    auto object = nlohmann::json::parse(*packet.jsonString());
    if (edit) edit(object);
    return Support::JSONDecoder().decode<TavoSciDataPacket>(object.dump());
}

} // namespace

TEST(TavoSciencePacket, EveryLayoutFromTelemetry) {
    const auto fragment = counting(40);
    for (int version : {1, 2, 3, 4, 5, 6, 8, 9}) {
        SCOPED_TRACE(version);
        // One set of fields serves all versions, though versions 1 and 2 report only part of it.
        // Content 0x31 has three bits set (0x01, 0x10 and 0x20), which is the source of the
        // expected fragment counts below. Version 7 is left out of the list because it has no
        // layout.
        const TavoMetadataFields fields{.version = version, .aid = 0xA1D, .dataType = 0x20, .dataContent = 0x31,
                                        .fragmented = true, .eventNumber = 5, .fragmentOffset = 4096,
                                        .pktCount = 3};
        for (uint16_t apid : {0x590, 0x591}) {
            const CCSDS ccsds = sciencePacket(fields, fragment, apid);
            std::unique_ptr<TavoEventPacket> packet;
            if (apid == 0x590)
                packet = std::make_unique<TavoSciDataPacket>(ccsds);
            else
                packet = std::make_unique<TavoSciFetchPacket>(ccsds);
            EXPECT_EQ(packet->sync(), 0x3333);
            EXPECT_EQ(packet->metaData().fswVersion, *TavoFSWs::fromRaw(version));
            EXPECT_TRUE(std::ranges::equal(packet->data(), fragment));
            EXPECT_EQ(packet->payload(), TelemetryWriter::tavoSciencePayload(fields, fragment));
            EXPECT_EQ(packet->eventKey(), (EventKey{5, 0xA1D}));
            EXPECT_EQ(packet->dataLength(), 40);
            // The content mask includes the header bit, but that only says what the event
            // contains. This packet has the target data type, or in versions 1 and 2 the position
            // 3, so its own data is not read as a header.
            EXPECT_EQ(packet->header(), nullptr);
            if (version <= 2) {
                EXPECT_EQ(packet->fragmentOffset(), 3); // the packet count is the position
                EXPECT_EQ(packet->channelFragmentOffset(), -1);
                EXPECT_EQ(packet->dataType(), TavoSciDataType::undefined);
                EXPECT_EQ(packet->dataTypeValue(), 0);
                EXPECT_FALSE(packet->isFragmented());
                EXPECT_FALSE(packet->expectedFragmentCount());
                EXPECT_EQ(packet->description(), std::string(description(packet->packetType())) +
                                                     " SQ: 17 - event #5");
            } else {
                EXPECT_EQ(packet->fragmentOffset(), 4096);
                EXPECT_EQ(packet->channelFragmentOffset(), 4096);
                EXPECT_EQ(packet->dataType(), TavoSciDataType::targetWaveform);
                EXPECT_EQ(packet->dataTypeValue(), 0x20);
                EXPECT_TRUE(packet->isFragmented());
                EXPECT_EQ(packet->expectedFragmentCount(), version == 3 ? 4 : 3); // version 3 adds the QI bit
                EXPECT_EQ(packet->description(), std::string(description(packet->packetType())) +
                                                     " SQ: 17 - event #5 targetWaveform frag.: true offset 4096");
            }
            std::string line = "Extracted #1: ";
            // The text is added to what the string already holds, so the prefix must survive.
            packet->appendDescription(line);
            EXPECT_EQ(line, "Extracted #1: " + packet->description());
        }
    }
}

TEST(TavoSciencePacket, HeaderFragments) {
    // Versions 3 and later: a header-type fragment holds the header in all of its data.
    auto header = headerBytes(100);
    header.push_back(0xEE);
    header.push_back(0xEE); // 258 bytes: 64 words, the last two bytes ignored
    const TavoSciDataPacket withHeader(sciencePacket({.version = 5, .dataType = 0x01}, header));
    ASSERT_NE(withHeader.header(), nullptr);
    EXPECT_EQ(withHeader.header()->packetLength, 100);
    // 404 is 4 * (100 + 1): the packet length counts words of 4 bytes, and the total is one word
    // more than that count.
    EXPECT_EQ(withHeader.expectedEventDataLength(), 404);
    EXPECT_FALSE(TavoSciDataPacket(sciencePacket({.version = 5, .dataType = 0x02}, header)).header());
    // Too short for 64 words: the packet is kept without a header.
    const TavoSciDataPacket shortHeader(sciencePacket({.version = 5, .dataType = 0x01}, counting(252)));
    EXPECT_FALSE(shortHeader.header());
    EXPECT_FALSE(shortHeader.expectedEventDataLength());

    // Versions 1 and 2: the packet at position 0 holds 4 bytes, the header, then waveform bytes.
    std::vector<uint8_t> first{0xDE, 0xAD, 0xBE, 0xEF};
    const auto h = headerBytes(77);
    first.insert(first.end(), h.begin(), h.end());
    const auto tail = counting(40);
    first.insert(first.end(), tail.begin(), tail.end());
    const TavoSciDataPacket atZero(sciencePacket({.version = 2, .pktCount = 0}, first));
    ASSERT_NE(atZero.header(), nullptr);
    EXPECT_EQ(atZero.header()->packetLength, 77);
    // eventData skips the 4 leading bytes and the 256 header bytes, so only the 40 tail bytes are
    // left. The same bytes at position 3 below are waveform data from the first byte on.
    EXPECT_EQ(std::vector<uint8_t>(atZero.eventData().begin(), atZero.eventData().end()), tail);
    const TavoSciDataPacket atThree(sciencePacket({.version = 2, .pktCount = 3}, first));
    EXPECT_FALSE(atThree.header());
    EXPECT_EQ(atThree.eventData().size(), first.size());
    // 260 bytes are just the 4 leading bytes plus the header, so nothing remains and the result is
    // empty.
    EXPECT_TRUE(TavoSciDataPacket(sciencePacket({.version = 2, .pktCount = 0}, counting(260))).eventData().empty());
    EXPECT_EQ(TavoSciDataPacket(sciencePacket({.version = 5, .fragmentOffset = 1}, counting(30))).eventData().size(),
              30u);

    // The field-value constructor takes the header from bytes 36 to 291 of its argument.
    const auto rebuilt = fromFields({.version = 2, .pktCount = 0}, first);
    ASSERT_NE(rebuilt.header(), nullptr);
    EXPECT_EQ(rebuilt.header()->packetLength, 77);
    // payload returns the metadata block together with the fragment, so it can be fed back to the
    // constructor and must give the same data, metadata and header.
    const TavoSciDataPacket again(Support::UUID(), CCSDSSequenceFlag::unsegmented, 0, 0, rebuilt.payload(),
                                  std::nullopt, 0, 0, -1);
    EXPECT_TRUE(std::ranges::equal(again.data(), rebuilt.data()));
    EXPECT_EQ(again.metaData().rawData, rebuilt.metaData().rawData);
    EXPECT_EQ(again.header()->rawData, rebuilt.header()->rawData);
}

TEST(TavoSciencePacket, PositionAndFragmentCount) {
    // The position: the packet count where the metadata has one, else the fragment offset.
    auto packet = fromFields({.version = 5, .fragmentOffset = 0}, counting(8));
    EXPECT_EQ(packet.fragmentOffset(), 0);
    // A version 5 payload gives no packet count, so the edit adds one. Its value 0 still wins over
    // the offset 7: being present decides, not being non-zero. channelFragmentOffset keeps reading
    // the offset.
    packet = decoded(packet, [](nlohmann::json& j) {
        j["metaData"]["pktCount"] = 0;
        j["metaData"]["fragmentOffset"] = 7;
    });
    EXPECT_EQ(packet.fragmentOffset(), 0);
    EXPECT_EQ(packet.channelFragmentOffset(), 7);

    struct Case { uint8_t content; std::optional<int64_t> count; };
    // The count is the number of known bits in the content byte: 0x07 gives 3, 0x80 gives 0
    // because bit 7 has no kind, and 0xFF gives 7 rather than 8.
    for (const Case c : {Case{0x07, 3}, Case{0x80, 0}, Case{0xFF, 7}})
        EXPECT_EQ(fromFields({.version = 6, .dataContent = c.content}, {}).expectedFragmentCount(), c.count);
    EXPECT_FALSE(fromFields({.version = 2}, {}).expectedFragmentCount());
    EXPECT_EQ(fromFields({.version = 9, .dataType = 0x08}, {}).dataTypeValue(), 8);
    EXPECT_EQ(fromFields({.version = 9, .dataType = 0x04}, {}).dataTypeValue(), 4);
}

TEST(TavoSciencePacket, SampleLookup) {
    const auto packed = fromFields({.version = 5, .dataType = 0x02, .packed = true, .fragmentOffset = 10}, counting(40));
    EXPECT_EQ(packed.sampleWidth(), 2);
    // The fragment offset counts words and a packed time-of-flight word holds 3 samples. Offset 10
    // therefore starts at sample 30, and 40 bytes are 10 words or 30 samples, ending at 59.
    for (auto [index, inside] : {std::pair{29, false}, {30, true}, {59, true}, {60, false}})
        EXPECT_EQ(packed.containsSample(index), inside) << index;
    // A position is the byte offset of the word plus the sample's place in it. Sample 33 is 3 past
    // the start, so word 1, place 0 gives 4; sample 35 is word 1, place 2, which gives 6.
    for (auto [index, position] : {std::pair{30, 0}, {31, 1}, {32, 2}, {33, 4}, {35, 6}})
        EXPECT_EQ(packed.samplePosition(index), position) << index;

    // Without packing a word holds one sample, so the same offset and size cover samples 10 to 19.
    const auto unpacked = fromFields({.version = 5, .dataType = 0x02, .fragmentOffset = 10}, counting(40));
    EXPECT_FALSE(unpacked.containsSample(9));
    EXPECT_TRUE(unpacked.containsSample(10));
    EXPECT_TRUE(unpacked.containsSample(19));
    EXPECT_FALSE(unpacked.containsSample(20));

    // Packed target words hold 2 samples, so offset 5 starts at sample 10. Sample 11 is word 0,
    // place 1, and sample 12 opens word 1 at byte 4.
    const auto target = fromFields({.version = 8, .dataType = 0x20, .packed = true, .fragmentOffset = 5}, counting(8));
    EXPECT_EQ(target.samplePosition(11), 1);
    EXPECT_EQ(target.samplePosition(12), 4);
    // The position is (12 - 10) * 4 = 8 even though the fragment is empty. samplePosition does not
    // check the range; containsSample does.
    EXPECT_EQ(fromFields({.version = 3, .dataType = 0x02, .fragmentOffset = 10}, {}).samplePosition(12), 8);

    // Versions 1 and 2 report no data type, so a sample cannot be placed and the position is -1.
    // Header fragments below answer the same way.
    const auto early = fromFields({.version = 1}, counting(40));
    EXPECT_EQ(early.samplePosition(0), -1);
    EXPECT_FALSE(early.containsSample(0));
    const auto header = fromFields({.version = 9, .dataType = 0x01}, counting(40));
    EXPECT_FALSE(header.containsSample(0));
    EXPECT_EQ(header.samplePosition(0), -1);

    // Versions 3 and 4 carry no packing: the flag bit is not read and samples are 4 bytes wide.
    auto middle = decoded(fromFields({.version = 4, .dataType = 0x02}, {}),
                          [](nlohmann::json& j) { j["metaData"]["isPacked"] = true; });
    EXPECT_FALSE(middle.isPacked());
    EXPECT_EQ(middle.sampleWidth(), 4);
    EXPECT_EQ(middle.quality(), -1);
    EXPECT_EQ(fromFields({.version = 9, .category = 4, .quality = 7}, {}).quality(), 7);
}

TEST(TavoSciencePacket, KeyedFormAndHeaderLoading) {
    const auto original = fromFields({.version = 5, .dataType = 0x01, .eventNumber = 12}, headerBytes(100));
    ASSERT_TRUE(original.header());
    const auto object = nlohmann::json::parse(*original.jsonString());
    EXPECT_TRUE(object.contains("metaData"));
    EXPECT_FALSE(object.contains("header"));
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    const std::vector<std::string> order{"packetCount", "uuid", "apid", "sequenceFlag", "sequenceCount", "length",
                                         "packetGenerationTime", "packetGenerationTimeSeconds",
                                         "packetGenerationTimeSubSeconds", "metaData", "data", "sync", "crc"};
    // nlohmann sorts keys; the written text keeps the record's order.
    const std::string text = *original.jsonString();
    size_t last = 0;
    for (const auto& key : order) {
        // The quotes are part of the search, so packetGenerationTime does not match the longer
        // keys that start with it.
        const size_t at = text.find("\"" + key + "\"");
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GE(at, last) << key;
        last = at;
    }

    auto back = decoded(original);
    EXPECT_TRUE(back == original);
    EXPECT_TRUE(std::ranges::equal(back.data(), original.data()));
    EXPECT_EQ(back.metaData().rawData, original.metaData().rawData);
    EXPECT_EQ(back.payload(), original.payload());
    // Equality held above although one side has no header. loadHeader then rebuilds it from the
    // decoded data.
    EXPECT_FALSE(back.header());
    back.loadHeader();
    ASSERT_TRUE(back.header());
    EXPECT_EQ(back.header()->packetLength, 100);
    EXPECT_EQ(decoded(original, [](nlohmann::json& j) { j.erase("packetCount"); }).packetCount(), -1);

    // Versions 1 and 2: the first packet of an event cannot get its header back.
    auto firstPacket = decoded(fromFields({.version = 1, .pktCount = 0}, counting(300)));
    const auto error = errorOf([&] { firstPacket.loadHeader(); });
    EXPECT_EQ(error.errorCase(), ShardmillError::Case::extractionError);
    EXPECT_STREQ(error.what(), "Failed to extract data from resource: header cannot be loaded for FSW 1 and 2");
    EXPECT_FALSE(firstPacket.header());
    auto laterPacket = decoded(fromFields({.version = 1, .pktCount = 2}, counting(300)));
    EXPECT_NO_THROW(laterPacket.loadHeader());
    EXPECT_FALSE(laterPacket.header());

    // A version-7 record can only come from a document; it answers without crashing.
    auto version7 = decoded(fromFields({.version = 5, .dataType = 0x02}, counting(8)),
                            [](nlohmann::json& j) { j["metaData"]["fswVersion"] = 7; });
    EXPECT_EQ(version7.fswVersion(), TavoFSW::version7);
    EXPECT_EQ(errorOf([&] { version7.loadHeader(); }).errorCase(), ShardmillError::Case::notAvailableForFSW);
    EXPECT_EQ(version7.samplePosition(0), -1);
    EXPECT_FALSE(version7.jsonString()); // no layout to write
}

TEST(TavoSciencePacket, EqualityAndKinds) {
    const Support::UUID id;
    const auto bytes = TelemetryWriter::tavoSciencePayload({.version = 9, .dataType = 0x01}, headerBytes(70));
    const TavoSciDataPacket a(id, CCSDSSequenceFlag::unsegmented, 1, 2, bytes, std::nullopt, 100, 65535, 4);
    const auto otherBytes = TelemetryWriter::tavoSciencePayload({.version = 5, .dataType = 0x04}, std::vector<uint8_t>{1, 2});
    // The id, counts and times are the same as for the first record, so the bytes are the only
    // difference the comparison could notice.
    const TavoSciDataPacket b(id, CCSDSSequenceFlag::unsegmented, 1, 2, otherBytes, std::nullopt, 100, 65535, 4);
    EXPECT_TRUE(a == b); // data, metadata and header take no part
    // Subseconds are divided by 65535, not 65536: 100 + 65535 / 65535 is exactly 101.
    EXPECT_EQ(a.packetGenerationTime(), 101.0);
    EXPECT_DOUBLE_EQ(nlohmann::json::parse(*a.jsonString())["packetGenerationTime"].get<double>(), 101.0);

    // The same arguments give the other packet kind: the APID and type come from the class, not
    // from the bytes.
    const TavoSciFetchPacket fetch(id, CCSDSSequenceFlag::unsegmented, 1, 2, bytes, std::nullopt, 100, 65535, 4);
    EXPECT_EQ(fetch.apid(), 0x591);
    EXPECT_EQ(fetch.packetType(), TavoPacketType::sciFetch);
    EXPECT_EQ(fetch.typeName(), "TavoSciFetchPacket");
    EXPECT_EQ(fetch.expectedEventDataLength(), a.expectedEventDataLength());
    EXPECT_EQ(a.apid(), 0x590);
    EXPECT_EQ(a.typeName(), "TavoSciDataPacket");

    // The field-value constructor needs the whole metadata block.
    EXPECT_EQ(errorOf([&] {
                  // 31 bytes are one short of the 32-byte metadata block.
                  TavoSciDataPacket(id, CCSDSSequenceFlag::unsegmented, 0, 0, std::vector<uint8_t>(31), std::nullopt,
                                    0, 0, -1);
              }).errorCase(),
              ShardmillError::Case::wrongPacketMetadata);
    // The metadata block's errors come before the trailer checks.
    auto spec = TelemetryWriter::tavoPacketSpec(0x590, TelemetryWriter::tavoSciencePayload({.version = 9, .dataType = 3}, {}));
    spec.trailer.sync = 0x1234;
    EXPECT_EQ(errorOf([&] { TavoSciDataPacket{*CCSDS::fromBytes(TelemetryWriter::tavoPacket(spec))}; }).errorCase(),
              ShardmillError::Case::wrongDataType);
}
