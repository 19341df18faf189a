/*
 * Pins the JSON form of Ruma and Qor packets and of the Ruma science metadata: which keys are
 * written, in what order, and how documents with absent, older or invalid keys are read. Most
 * tests encode a record, edit the resulting document, decode it again and look at the fields or at
 * the error. The type asked for at decoding decides the packet type, while the generation time can
 * come from whole fields or from a single real number. Ruma counts fractions in 1/65535 s, Qor in
 * thousandths.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "../PacketTesting.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/qor/QORPacketCodingKeys.hpp"
#include "Shardmill/qor/QorHkPacket.hpp"
#include "Shardmill/qor/QorMroPacket.hpp"
#include "Shardmill/qor/QorScience2Packet.hpp"
#include "Shardmill/ruma/RumaAdcRegPacket.hpp"
#include "Shardmill/ruma/RumaAnalogHKPacket.hpp"
#include "Shardmill/ruma/RumaAutonomyPacket.hpp"
#include "Shardmill/ruma/RumaCmdlogPacket.hpp"
#include "Shardmill/ruma/RumaDumpPacket.hpp"
#include "Shardmill/ruma/RumaDwellPacket.hpp"
#include "Shardmill/ruma/RumaEventHeader.hpp"
#include "Shardmill/ruma/RumaEvtMsgPacket.hpp"
#include "Shardmill/ruma/RumaEvtlogPacket.hpp"
#include "Shardmill/ruma/RumaHwPacket.hpp"
#include "Shardmill/ruma/RumaPacketCodingKeys.hpp"
#include "Shardmill/ruma/RumaPmlogPacket.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "Shardmill/ruma/RumaSwPacket.hpp"
#include "Shardmill/ruma/RumaTablePacket.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "TelemetryWriter/EventHeaderWriter.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"

using namespace Shardmill;
using Json = nlohmann::ordered_json;

namespace {

// Relies on ordered_json keeping the keys as written; the plain nlohmann::json type sorts them,
// which would hide a wrong order.
std::vector<std::string> keysOf(const std::string& text) {
    std::vector<std::string> keys;
    const Json document = Json::parse(text);
    for (const auto& [key, value] : document.items()) keys.push_back(key);
    return keys;
}

// Goes through text, so an edited document takes the same path as a stored one. Decoding errors
// reach the caller.
template <typename T>
T decoded(const Json& document) {
    return Support::JSONDecoder().decode<T>(document.dump());
}

template <typename T>
Json documentOf(const T& record) {
    return Json::parse(Support::JSONEncoder().encode(record));
}

// The bytes and the packet type are compared on their own as well, so the check does not depend on
// what the record's == covers.
template <typename Record>
void expectRoundTrip(const Record& record) {
    const Record back = Support::JSONDecoder().decode<Record>(Support::JSONEncoder().encode(record));
    EXPECT_TRUE(back == record) << record.typeName();
    EXPECT_TRUE(std::ranges::equal(back.data(), record.data())) << record.typeName();
    EXPECT_EQ(back.packetType(), record.packetType());
}

// The fold expression makes one record per kind, all with the same arguments. The data includes 0
// and 0xFF to exercise both ends of a byte.
template <RumaPacketType... Kinds>
void expectRumaRoundTrips(const Support::UUID& id) {
    (expectRoundTrip(RumaPacketRecord<Kinds>(id, CCSDSSequenceFlag::lastSegment, 77, 12, {0, 1, 2, 0xFF}, std::nullopt,
                                             123456, 65535, 9)),
     ...);
}

// Builds a science packet whose payload is a metadata block followed directly by an event header.
// The event number 5 goes into both parts, so they describe the same event.
RumaSciDataPacket headerPacket() {
    TelemetryWriter::RumaMetadataSpec meta;
    meta.aid = 77;
    meta.dataType = 0x01;
    meta.dataContent = 0x7F;
    meta.eventNumber = 5;
    auto writer = TelemetryWriter::EventHeaderWriter::withBlocks(4, 8, 2, 3, 5);
    // Must be set before bytes() is taken below, since the bytes are a snapshot of the fields.
    writer.fields.packetLength = 100;
    auto payload = TelemetryWriter::rumaMetadataBlock(meta);
    const auto header = writer.bytes();
    payload.insert(payload.end(), header.begin(), header.end());
    return RumaSciDataPacket(Support::UUID(), CCSDSSequenceFlag::firstSegment, 3, 300, payload, std::nullopt, 10, 20, 4);
}

} // namespace

TEST(RumaPacketCoding, EveryKindRoundTrips) {
    using T = RumaPacketType;
    expectRumaRoundTrips<T::autonomy, T::analogHK, T::evtlog, T::pmlog, T::cmdlog, T::hw, T::sw, T::dump, T::ftable,
                         T::dwell, T::evtmsg, T::adcReg>(Support::UUID());

    // Science packets are tested apart from the other kinds because their payload has to start
    // with a metadata block. Sync and CRC get distinct values so that a swap of the two would
    // show.
    auto science = headerPacket();
    science.setSync(0x3333);
    science.setCrc(0x1234);
    const auto back = Support::JSONDecoder().decode<RumaSciDataPacket>(Support::JSONEncoder().encode(science));
    EXPECT_TRUE(back == science);
    EXPECT_TRUE(std::ranges::equal(back.data(), science.data()));
    EXPECT_EQ(back.metaData(), science.metaData());
    EXPECT_EQ(back.payload(), science.payload());
}

TEST(RumaPacketCoding, KeysInTheirOrder) {
    const Support::UUID id;
    const RumaCmdlogPacket cmdlog(id, CCSDSSequenceFlag::unsegmented, 1, 2, {1}, std::nullopt, 12, 65535, 3);
    const std::vector<std::string> family{"packetCount", "uuid", "apid", "sequenceFlag", "sequenceCount", "length",
                                          "packetGenerationTime", "packetGenerationTimeSeconds",
                                          "packetGenerationTimeSubSeconds", "data", "sync", "crc"};
    EXPECT_EQ(keysOf(*cmdlog.jsonString()), family);
    const auto document = documentOf(cmdlog);
    // 65535 sub-seconds make a full second in units of 1/65535 s: 12 + 65535/65535 = 13.0.
    EXPECT_EQ(document["packetGenerationTime"].get<double>(), 13.0);
    EXPECT_EQ(document["uuid"], id.uuidString());
    // The data is stored as Base64; the single byte 0x01 becomes "AQ==".
    EXPECT_EQ(document["data"], "AQ==");
    EXPECT_EQ(document["sequenceFlag"], 3);

    auto withoutTime = family;
    // Index 6 is packetGenerationTime. This kind leaves out the real-number time but still writes
    // the seconds and sub-seconds.
    withoutTime.erase(withoutTime.begin() + 6);
    EXPECT_EQ(keysOf(*RumaAdcRegPacket(id, CCSDSSequenceFlag::unsegmented, 1, 2, {1}, std::nullopt, 12, 0, 3).jsonString()),
              withoutTime);

    auto withoutSync = family;
    // The last but one key is sync; crc stays as the last.
    withoutSync.erase(withoutSync.end() - 2);
    EXPECT_EQ(keysOf(*RumaAutonomyPacket(id, CCSDSSequenceFlag::unsegmented, 1, 2, {1}, std::nullopt, 12, 0, 3).jsonString()),
              withoutSync);

    auto science = family;
    // Index 9 is data, so metaData goes just before it.
    science.insert(science.begin() + 9, "metaData");
    EXPECT_EQ(keysOf(*headerPacket().jsonString()), science);
    EXPECT_EQ(Support::text(RumaPacketCodingKeys::packetGenerationTimeSubSeconds), "packetGenerationTimeSubSeconds");
    EXPECT_EQ(Support::fromRaw<RumaPacketCodingKeys>(int64_t{14}), RumaPacketCodingKeys::packetGenerationTimeSubSeconds);
    // The raw numbers of the keys are not continuous: 14 is in use, 6 is not. Code must not derive
    // them from the position in the list above.
    EXPECT_FALSE(Support::fromRaw<RumaPacketCodingKeys>(int64_t{6}));
    EXPECT_FALSE(Support::fromText<RumaPacketCodingKeys>("packetgenerationtime"));
}

TEST(RumaPacketCoding, OlderDocumentsAndMissingKeys) {
    const RumaHwPacket hw(Support::UUID(), CCSDSSequenceFlag::unsegmented, 1, 2, {1, 2}, std::nullopt, 12, 9, 3);
    auto document = documentOf(hw);

    auto noCount = document;
    noCount.erase("packetCount");
    // An absent count does not fail; it reads as -1, which sets it apart from a real count of 0.
    EXPECT_EQ(decoded<RumaHwPacket>(noCount).packetCount(), -1);

    // Only the real-number time: split in 1/65535 s, the unit it is written in.
    struct LegacyCase { double time; uint32_t seconds; uint16_t subSeconds; };
    // The fraction is rounded, not cut off: 0.5 * 65535 = 32767.5 becomes 32768, and 0.25 * 65535
    // = 16383.75 becomes 16384.
    for (auto c : {LegacyCase{12.5, 12, 32768}, LegacyCase{100.25, 100, 16384}, LegacyCase{7.0, 7, 0}}) {
        auto legacy = document;
        legacy.erase("packetGenerationTimeSeconds");
        legacy.erase("packetGenerationTimeSubSeconds");
        legacy["packetGenerationTime"] = c.time;
        const auto record = decoded<RumaHwPacket>(legacy);
        EXPECT_EQ(record.packetGenerationTimeSeconds(), c.seconds) << c.time;
        EXPECT_EQ(record.packetGenerationTimeSubSeconds(), c.subSeconds) << c.time;
    }
    // A time written by a record reads back to the same fields.
    auto written = document;
    // With the sub-seconds gone, the real-number time is used even though the seconds are still
    // there. 12 + 9/65535 must round back to exactly 9.
    written.erase("packetGenerationTimeSubSeconds");
    const auto reread = decoded<RumaHwPacket>(written);
    EXPECT_EQ(reread.packetGenerationTimeSeconds(), 12u);
    EXPECT_EQ(reread.packetGenerationTimeSubSeconds(), 9);

    // The seconds alone do not suffice. The error names the real-number key, as that is the last
    // source tried.
    auto missing = document;
    missing.erase("packetGenerationTimeSubSeconds");
    missing.erase("packetGenerationTime");
    auto error = errorOf<Support::DecodingError>([&] { decoded<RumaHwPacket>(missing); });
    EXPECT_EQ(error.kind(), Support::DecodingError::Kind::keyNotFound);
    EXPECT_EQ(error.key()->stringValue(), "packetGenerationTime");

    // The whole seconds must fit in 32 unsigned bits; 4294967296 is 2^32, one above the largest.
    // Starting from the document without sub-seconds makes the decoder use this time at all.
    for (double bad : {-1.0, 4294967296.0}) {
        auto outside = missing;
        outside["packetGenerationTime"] = bad;
        EXPECT_EQ(errorOf<Support::DecodingError>([&] { decoded<RumaHwPacket>(outside); }).kind(),
                  Support::DecodingError::Kind::dataCorrupted);
    }
    auto badFlag = document;
    // The flag has two bits, so 0 to 3 are valid and 4 is the first value outside.
    badFlag["sequenceFlag"] = 4;
    EXPECT_EQ(errorOf<Support::DecodingError>([&] { decoded<RumaHwPacket>(badFlag); }).kind(), Support::DecodingError::Kind::dataCorrupted);

    // The kind decides the packet type; the stored APID is kept.
    const RumaDumpPacket dump(Support::UUID(), CCSDSSequenceFlag::unsegmented, 1, 2, {}, std::nullopt, 0, 0, 0);
    const auto dwell = decoded<RumaDwellPacket>(documentOf(dump));
    EXPECT_EQ(dwell.packetType(), RumaPacketType::dwell);
    EXPECT_EQ(dwell.apid(), 0x587);

    // Autonomy documents carry no sync word; a stored one is ignored.
    auto autonomy = documentOf(RumaAutonomyPacket(0, Support::UUID(), 0x560, CCSDSSequenceFlag::unsegmented, 0, 0,
                                                  std::nullopt, 0, 0, {}, 0x1234, 0x5678));
    EXPECT_FALSE(autonomy.contains("sync"));
    autonomy["sync"] = 0x4444;
    const auto readAutonomy = decoded<RumaAutonomyPacket>(autonomy);
    EXPECT_EQ(readAutonomy.sync(), 0);
    EXPECT_EQ(readAutonomy.crc(), 0x5678);
}

TEST(RumaPacketCoding, ScienceRecordsRebuildTheirHeaderOnRequest) {
    const auto science = headerPacket();
    ASSERT_TRUE(science.header());
    auto back = decoded<RumaSciDataPacket>(documentOf(science));
    // Decoding leaves the header empty; it has to be asked for with loadHeader(), which rebuilds
    // it from the stored payload.
    EXPECT_FALSE(back.header());
    back.loadHeader();
    ASSERT_TRUE(back.header());
    EXPECT_EQ(back.header()->rawData, science.header()->rawData);
    const auto* first = back.header();
    back.loadHeader();
    // Compares addresses, not contents: a second load keeps the header already there, so pointers
    // obtained earlier stay valid.
    EXPECT_EQ(back.header(), first);

    auto noMeta = documentOf(science);
    // Unlike the packet count, the metadata has no default, so a science document without it is
    // refused.
    noMeta.erase("metaData");
    EXPECT_EQ(errorOf<Support::DecodingError>([&] { decoded<RumaSciDataPacket>(noMeta); }).key()->stringValue(), "metaData");
}

TEST(RumaPacketMetadataCoding, KeysDefaultsAndVersions) {
    RumaPacketMetadata meta;
    meta.aid = 5;
    meta.dataType = RumaSciDataType::lowGainWaveform;
    meta.dataContent = RumaSciPacketContent(0x85);
    auto document = documentOf(meta);
    const std::vector<std::string> keys{"aid", "eventNumber", "fswVersion", "rawData", "dataType", "dataContent",
                                        "isFragmented", "isCompressed", "fragmentOffset", "isPacked", "category",
                                        "quality", "eventTime"};
    EXPECT_EQ(keysOf(document.dump()), keys);
    // An absent value is written as null with its key kept, so the list of keys is the same with
    // or without raw data.
    EXPECT_TRUE(document["rawData"].is_null());
    EXPECT_EQ(document["fswVersion"], 9);
    EXPECT_EQ(document["dataType"], 4);
    EXPECT_EQ(document["dataContent"], 0x85);
    EXPECT_EQ(decoded<RumaPacketMetadata>(document), meta);

    // Only aid and a version are required. The data type falls back to undefined and the other
    // fields to empty, false or zero.
    const auto minimal = decoded<RumaPacketMetadata>(Json{{"aid", 1}, {"fswVersion", 9}});
    EXPECT_EQ(minimal.dataType, RumaSciDataType::undefined);
    EXPECT_TRUE(minimal.dataContent.isEmpty());
    EXPECT_FALSE(minimal.isFragmented || minimal.isCompressed || minimal.isPacked);
    EXPECT_EQ(minimal.fragmentOffset + minimal.eventNumber + minimal.category + minimal.quality + minimal.eventTime, 0u);
    EXPECT_FALSE(minimal.rawData);

    // "version" is accepted as another name for the key and is looked at first: below, a 10 there
    // is refused even though fswVersion holds a valid 9.
    EXPECT_NO_THROW(decoded<RumaPacketMetadata>(Json{{"aid", 1}, {"version", 9}}));
    try {
        decoded<RumaPacketMetadata>(Json{{"aid", 1}, {"version", 10}, {"fswVersion", 9}});
        ADD_FAILURE() << "version 10 accepted";
    } catch (const ShardmillError& error) {
        EXPECT_STREQ(error.what(), "Unsupported RUMA FSW version 10");
    }
    // When neither version key is present, the error names fswVersion, the one that is written
    // today.
    EXPECT_EQ(errorOf<Support::DecodingError>([&] { decoded<RumaPacketMetadata>(Json{{"aid", 1}}); }).key()->stringValue(), "fswVersion");
    EXPECT_EQ(errorOf<Support::DecodingError>([&] { decoded<RumaPacketMetadata>(Json{{"fswVersion", 9}}); }).key()->stringValue(), "aid");
    // The error type depends on the key: a wrong number under fswVersion is a DecodingError,
    // whereas under "version" it was a ShardmillError.
    EXPECT_EQ(errorOf<Support::DecodingError>([&] { decoded<RumaPacketMetadata>(Json{{"aid", 1}, {"fswVersion", 8}}); }).kind(),
              Support::DecodingError::Kind::dataCorrupted);
    // 3 is not a defined data type. An absent type gets the default, but an invalid one is an
    // error.
    EXPECT_EQ(errorOf<Support::DecodingError>([&] { decoded<RumaPacketMetadata>(Json{{"aid", 1}, {"fswVersion", 9}, {"dataType", 3}}); })
                  .kind(),
              Support::DecodingError::Kind::dataCorrupted);
}

TEST(QORPacketCoding, RoundTripsKeysAndOlderDocuments) {
    const Support::UUID id;
    // The three setters below change fields that the constructor does not take, so the round trip
    // also shows that these are stored.
    QorHkPacket hk(id, CCSDSSequenceFlag::firstSegment, 7, 41, {9, 8}, std::nullopt, 256, 255, 3);
    hk.setErrorBlockId(17);
    hk.setIllegalApid(true);
    hk.setBlockError(true);
    const auto document = documentOf(hk);
    const std::vector<std::string> keys{"packetCount", "uuid", "apid", "sequenceFlag", "sequenceCount", "length",
                                        "data", "errorBlockId", "blockError", "illegalApid", "illegalLength",
                                        "packetGenerationTime", "packetGenerationTimeSeconds",
                                        "packetGenerationTimeSubSeconds"};
    EXPECT_EQ(keysOf(document.dump()), keys);
    // Qor sub-seconds are thousandths: 256 + 255/1000 = 256.255.
    EXPECT_DOUBLE_EQ(document["packetGenerationTime"].get<double>(), 256.255);
    const auto back = decoded<QorHkPacket>(document);
    EXPECT_TRUE(back == hk);
    EXPECT_TRUE(back.blockError());
    EXPECT_TRUE(std::ranges::equal(back.data(), hk.data()));

    // Older documents: the nearest thousandth, so 256.255 stays 256.255, and a
    // fraction that rounds up to a whole second carries into the seconds.
    struct LegacyCase { double time; uint32_t seconds; uint16_t thousandths; };
    // 5.9996 s rounds to 6000 thousandths and becomes 6 s and 0, while 5.9994 gives 5999, or 5 s
    // and 999. In the last case the carry would need second 4294967296, which does not fit in 32
    // bits, so the result stays at the largest time that can be held.
    for (auto c : {LegacyCase{256.255, 256, 255}, LegacyCase{1234.5, 1234, 500}, LegacyCase{0.001, 0, 1},
                   LegacyCase{5.9996, 6, 0}, LegacyCase{5.9994, 5, 999},
                   LegacyCase{4294967295.9999, 4294967295, 999}}) {
        auto legacy = document;
        // Only the sub-seconds are removed; the document still says 256 seconds. The real-number
        // time overrides that value, as the case with 1234 shows.
        legacy.erase("packetGenerationTimeSubSeconds");
        legacy["packetGenerationTime"] = c.time;
        const auto record = decoded<QorHkPacket>(legacy);
        EXPECT_EQ(record.packetGenerationTimeSeconds(), c.seconds) << c.time;
        EXPECT_EQ(record.packetGenerationTimeSubSeconds(), c.thousandths) << c.time;
    }
    // Here the sub-seconds remain but the seconds are gone, so both fields are needed before the
    // real-number time can be left out.
    auto noTime = document;
    noTime.erase("packetGenerationTimeSeconds");
    noTime.erase("packetGenerationTime");
    EXPECT_EQ(errorOf<Support::DecodingError>([&] { decoded<QorHkPacket>(noTime); }).key()->stringValue(), "packetGenerationTime");
    auto noCount = document;
    noCount.erase("packetCount");
    EXPECT_EQ(decoded<QorHkPacket>(noCount).packetCount(), -1);
    // The error flags have no default: an absent one is an error, not false.
    auto noFlag = document;
    noFlag.erase("illegalLength");
    EXPECT_EQ(errorOf<Support::DecodingError>([&] { decoded<QorHkPacket>(noFlag); }).key()->stringValue(), "illegalLength");

    // The kind decides the type; frames are never stored.
    const auto mro = decoded<QorMroPacket>(document);
    EXPECT_EQ(mro.packetType(), QORPacketType::mro);
    EXPECT_EQ(mro.apid(), 2);
    const auto science2 = decoded<QorScience2Packet>(document);
    EXPECT_EQ(science2.numberOfFrames(), 0);
    EXPECT_FALSE(documentOf(science2).contains("numberOfFrames"));

    // As with the Ruma keys, 14 is the sub-seconds key, and here the number just before it is
    // unused.
    EXPECT_EQ(Support::fromRaw<QORPacketCodingKeys>(int64_t{14}), QORPacketCodingKeys::packetGenerationTimeSubSeconds);
    EXPECT_FALSE(Support::fromRaw<QORPacketCodingKeys>(int64_t{13}));
    EXPECT_EQ(Support::fromText<QORPacketCodingKeys>("packetGenerationTimeSubSeconds"),
              QORPacketCodingKeys::packetGenerationTimeSubSeconds);
    // Key names are matched with their case, so a capital first letter finds nothing.
    EXPECT_FALSE(Support::fromText<QORPacketCodingKeys>("PacketCount"));
}
