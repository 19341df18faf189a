/*
 * Writes packets with the telemetry writer, parses them as CCSDS packets and checks the typed
 * records made from them. Records arise here in three ways: from a parsed packet, whose size, sync
 * word and CRC are checked in that order; from field values, through a constructor or the APID
 * factory; and from their JSON form. The helpers in the anonymous namespace supply packets and
 * payloads for these paths. The failure tests damage one part of a good spec or object, then look
 * at the error, the stored value or the captured log text.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include <sstream>

#include "../PacketTesting.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/base/ShardmillLogger.hpp"
#include "Shardmill/packet/PacketSequence.hpp"
#include "Shardmill/tavo/TavoAdcRegPacket.hpp"
#include "Shardmill/tavo/TavoAdpPacket.hpp"
#include "Shardmill/tavo/science/TavoCatalogListPacket.hpp"
#include "Shardmill/tavo/TavoCmdlogPacket.hpp"
#include "Shardmill/tavo/TavoDumpPacket.hpp"
#include "Shardmill/tavo/TavoDwellPacket.hpp"
#include "Shardmill/tavo/TavoEvtMsgPacket.hpp"
#include "Shardmill/tavo/TavoEvtlogPacket.hpp"
#include "Shardmill/tavo/TavoHwPacket.hpp"
#include "Shardmill/tavo/TavoPmlogPacket.hpp"
#include "Shardmill/tavo/science/TavoSciCatalogPacket.hpp"
#include "Shardmill/tavo/science/TavoSciDataPacket.hpp"
#include "Shardmill/tavo/science/TavoSciFetchPacket.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "Shardmill/tavo/TavoSwPacket.hpp"
#include "Shardmill/tavo/TavoTablePacket.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "TestLog/LogCapture.hpp"

using namespace Shardmill;
using TelemetryWriter::TavoPacketSpec;

namespace {

// Goes through real bytes, so a record built from the result sees a header, length field and
// trailer as the parser delivers them.
CCSDS packetOf(const TavoPacketSpec& spec) {
    auto ccsds = CCSDS::fromBytes(TelemetryWriter::tavoPacket(spec));
    EXPECT_TRUE(ccsds);
    return *ccsds;
}

// Values run on from first and wrap after 255, since each is cut to a byte. counting(5) gives 1,
// 2, 3, 4, 5, so a shifted or dropped byte shows up in a comparison.
std::vector<uint8_t> counting(size_t n, uint8_t first = 1) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// The typed record of a CCSDS packet, the kind chosen by APID as the extractor chooses it.
std::unique_ptr<TAVOPacket> typed(const CCSDS& ccsds, TavoPacketType type) { return TAVOPacket::record(type, ccsds); }

// A payload every kind accepts: a version-9 metadata block and a catalog-sized tail.
std::vector<uint8_t> anyPayload() {
    // The science kinds split this into metadata and the 64-byte tail, while the other kinds keep
    // the whole of it as data.
    return TelemetryWriter::tavoSciencePayload({.version = 9, .dataType = 0x02}, counting(64));
}

// These are the kinds that take a payload of any length. The science data, science fetch and
// science catalog kinds are left out because the five-byte payload used with this list could not
// hold their leading blocks.
const std::vector<TavoPacketType> plainKinds{
    TavoPacketType::status, TavoPacketType::adp,    TavoPacketType::evtlog,      TavoPacketType::pmlog,
    TavoPacketType::cmdlog, TavoPacketType::hw,     TavoPacketType::sw,          TavoPacketType::dump,
    TavoPacketType::ftable, TavoPacketType::dwell,  TavoPacketType::evtmsg,      TavoPacketType::catalogList,
    TavoPacketType::adcReg,
};

} // namespace

// Sends one packet of each kind through the writer, the CCSDS parser and the typed record, and
// compares the record with the raw bytes. The undefined kind is skipped because it has no record
// to build.
TEST(TavoPacket, EveryKindFromItsCCSDSPacket) {
    for (auto type : TavoPacketTypes::allTypes()) {
        if (type == TavoPacketType::undefined) continue;
        const auto apid = static_cast<uint16_t>(rawValue(type));
        auto spec = TelemetryWriter::tavoPacketSpec(apid, anyPayload());
        spec.sequenceCount = 4242;
        // The raw flag value 1 must come back as firstSegment.
        spec.sequenceFlag = 1;
        spec.seconds = 0x01020304;
        spec.subSeconds = 0xBEEF;
        const auto bytes = TelemetryWriter::tavoPacket(spec);
        const CCSDS ccsds = *CCSDS::fromBytes(bytes);
        const auto record = typed(ccsds, type);
        SCOPED_TRACE(record->typeName());

        EXPECT_EQ(record->packetType(), type);
        EXPECT_EQ(record->instrumentType(), InstrumentType::tavo);
        EXPECT_EQ(record->packetCount(), -1);
        EXPECT_EQ(record->apid(), apid);
        EXPECT_EQ(record->sequenceFlag(), CCSDSSequenceFlag::firstSegment);
        EXPECT_EQ(record->sequenceCount(), 4242);
        // The CCSDS length field holds the size of the data field minus one. With the 6-byte
        // primary header in front, that makes it the whole packet size minus 7, and totalLength
        // adds the 7 back.
        EXPECT_EQ(record->length(), static_cast<int64_t>(bytes.size()) - 7);
        EXPECT_EQ(record->totalLength(), static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(record->packetGenerationTimeSeconds(), 0x01020304u);
        EXPECT_EQ(record->packetGenerationTimeSubSeconds(), 0xBEEF);
        // A kind without a sync word must report 0, which is what value_or supplies here.
        EXPECT_EQ(record->sync(), TelemetryWriter::tavoSyncWord(apid).value_or(0));
        // The CRC is the last two bytes of the packet, high byte first.
        EXPECT_EQ(record->crc(), uint16_t(bytes[bytes.size() - 2] << 8 | bytes.back()));
        EXPECT_EQ(record->typeName(), tavoRecordTypeName(type));
        // For science kinds data() starts after the metadata block, and payload() gives metadata
        // and data together. For the others the two are the same bytes.
        if (isScience(type)) {
            EXPECT_TRUE(std::ranges::equal(record->data(), counting(64)));
            EXPECT_EQ(record->payload(), anyPayload());
        } else {
            EXPECT_TRUE(std::ranges::equal(record->data(), anyPayload()));
            EXPECT_TRUE(std::ranges::equal(record->payload(), record->data()));
        }
    }
    // An empty payload is enough for these kinds. Building them directly also shows that the type
    // name does not depend on the factory.
    EXPECT_EQ(TavoHwPacket(packetOf(TelemetryWriter::tavoPacketSpec(0x585, {}))).typeName(), "TavoHwPacket");
    EXPECT_EQ(TavoTablePacket(packetOf(TelemetryWriter::tavoPacketSpec(0x588, {}))).typeName(), "TavoTablePacket");
}

// Sets the sync word and CRC independently of each other, so that the case with both wrong shows
// which check runs first.
TEST(TavoPacket, SyncWordIsCheckedBeforeTheCRC) {
    // An empty sync means that the trailer carries none, a crcError of 0 leaves the CRC correct,
    // and an empty error means that the record must be accepted.
    struct Case { uint16_t apid; std::optional<uint16_t> sync; uint16_t crcError; std::optional<ShardmillError::Case> error; };
    const Case cases[] = {
        {0x585, 0x9999, 0, std::nullopt},
        {0x585, 0x3412, 0, ShardmillError::Case::wrongPacketSyncPattern},
        {0x585, 0x3412, 0x0100, ShardmillError::Case::wrongPacketSyncPattern}, // both wrong: the sync is reported
        {0x585, 0x9999, 0x0001, ShardmillError::Case::wrongPacketCRC},
        {0x580, 0x3333, 0, ShardmillError::Case::wrongPacketSyncPattern},     // another kind's word
        {0x592, 0x7777, 0, std::nullopt},                                      // beyond the 16-word table
        {0x581, 0x1234, 0, std::nullopt},                                      // the ADP has no sync word
        {0x581, std::nullopt, 0x8000, ShardmillError::Case::wrongPacketCRC},
    };
    for (const auto& c : cases) {
        TavoPacketSpec spec = TelemetryWriter::tavoPacketSpec(c.apid, anyPayload());
        spec.trailer.sync = c.sync;
        spec.trailer.crcError = c.crcError;
        const CCSDS ccsds = packetOf(spec);
        const auto type = *TavoPacketTypes::fromAPID(c.apid);
        SCOPED_TRACE(shortName(type));
        if (!c.error) {
            auto record = typed(ccsds, type);
            if (type == TavoPacketType::adp) {
                // A sync word of 0x1234 was put into the trailer, but this kind does not read it.
                // The 8 bytes taken off are the 6-byte secondary header and the 2-byte CRC.
                EXPECT_EQ(record->sync(), 0);
                // The ADP payload runs on to the CRC.
                EXPECT_EQ(record->data().size(), ccsds.data().size() - 8);
            }
            continue;
        }
        // The error carries the short name of the kind as its text, from which what() forms the
        // full message checked at the end of this test.
        const auto error = errorOf([&] { typed(ccsds, type); });
        EXPECT_EQ(error.errorCase(), *c.error);
        EXPECT_EQ(error.text(), shortName(type));
    }
    auto wrong = TelemetryWriter::tavoPacketSpec(0x585, {});
    wrong.trailer.sync = 0x3412;
    const auto error = errorOf([&] { TavoHwPacket{packetOf(wrong)}; });
    EXPECT_STREQ(error.what(), "Wrong Hardware packet sync pattern");
}

TEST(TavoPacket, DamagedScienceTrailersAreRefusedAndLoggedUnderTheRecordsName) {
    // The science records check their trailer while their base is being
    // built; the log line must still name them.
    TestLog::LogCapture log("Shardmill", spdlog::level::warn);
    // Each kind is refused twice, once for its sync word and once for its CRC. The second spec is
    // built afresh, because a wrong sync word left in it would stop the record before the CRC
    // check.
    for (const uint16_t apid : {0x590, 0x591, 0x592}) {
        auto sync = TelemetryWriter::tavoPacketSpec(apid, anyPayload());
        sync.trailer.sync = 0x0007;
        EXPECT_THROW(typed(packetOf(sync), *Support::fromRaw<TavoPacketType>(apid)), ShardmillError);
        auto crc = TelemetryWriter::tavoPacketSpec(apid, anyPayload());
        crc.trailer.crcError = 0x0101;
        EXPECT_THROW(typed(packetOf(crc), *Support::fromRaw<TavoPacketType>(apid)), ShardmillError);
    }
    // A wrong sync word is logged as a warning and a wrong CRC as an error, so the capture level
    // has to be warn or lower to hold both.
    for (const char* name : {"TavoSciDataPacket", "TavoSciFetchPacket", "TavoSciCatalogPacket"}) {
        EXPECT_NE(log.text().find(std::string("warning|") + name + ".verifySync(of:)"), std::string::npos) << name;
        EXPECT_NE(log.text().find(std::string("error|") + name + ".verifyCRC(of:)"), std::string::npos) << name;
    }
}

// Calls the two checks directly on a record that is already valid. A constructor would throw on
// the damaged packet and leave no record whose stored values could be examined.
TEST(TavoPacket, TrailerChecksStoreWhatTheyReadAndLog) {
    TestLog::LogCapture log("Shardmill", spdlog::level::warn);
    auto spec = TelemetryWriter::tavoPacketSpec(0x585, counting(8));
    spec.trailer.sync = 0x0007;
    const CCSDS wrongSync = packetOf(spec);
    TavoHwPacket probe(packetOf(TelemetryWriter::tavoPacketSpec(0x585, counting(8))));
    // The sync message also prints the CRC that the record holds at that moment. Setting it to 0
    // makes the expected text fixed.
    probe.setCrc(0);
    EXPECT_FALSE(probe.verifySync(wrongSync));
    // The value read replaces the old one even though the check failed.
    EXPECT_EQ(probe.sync(), 0x0007);
    EXPECT_NE(log.text().find("warning|TavoHwPacket.verifySync(of:).181 Wrong SYNC:    7 CRC:    0)"),
              std::string::npos)
        << log.text();

    spec.trailer.sync = 0x9999;
    spec.trailer.crcError = 0xFFFF;
    const CCSDS wrongCRC = packetOf(spec);
    const auto& field = wrongCRC.data();
    // Flipping all 16 bits of the CRC lets the test work out the correct one without a CRC routine
    // of its own: a stored 0x1234 would mean a computed 0xEDCB. The message names the computed
    // value first and the stored one second.
    const uint16_t stored = uint16_t(field[field.size() - 2] << 8 | field.back());
    const uint16_t computed = stored ^ 0xFFFF;
    EXPECT_FALSE(probe.verifyCRC(wrongCRC));
    EXPECT_EQ(probe.crc(), stored);
    EXPECT_NE(log.text().find("error|TavoHwPacket.verifyCRC(of:).170 wrong CRC: have " + std::to_string(computed) +
                              " should be " + std::to_string(stored)),
              std::string::npos)
        << log.text();

    // A packet whose sync word is wrong is never CRC-checked.
    const auto before = log.text().size();
    // The spec still carries the inverted CRC, so a CRC check would fail and leave a log line.
    // Searching from the earlier end of the text keeps the line logged above from being found.
    spec.trailer.sync = 0x1111;
    EXPECT_THROW(TavoHwPacket{packetOf(spec)}, ShardmillError);
    EXPECT_EQ(log.text().find("verifyCRC", before), std::string::npos);

    // Any single damaged byte covered by the CRC is caught.
    const auto good = TelemetryWriter::tavoPacket(TelemetryWriter::tavoPacketSpec(0x585, counting(8)));
    // Primary header (APID, sequence count), secondary header, payload, sync word.
    for (size_t i : {size_t{1}, size_t{3}, size_t{6}, size_t{11}, size_t{14}, good.size() - 4, good.size() - 3}) {
        auto damaged = good;
        damaged[i] ^= 0x10;
        const auto ccsds = CCSDS::fromBytes(damaged);
        ASSERT_TRUE(ccsds);
        // The check runs on a separate good record. Building one from the damaged packet would
        // throw, and for the two sync bytes it would do so before reaching the CRC.
        TavoHwPacket record(packetOf(TelemetryWriter::tavoPacketSpec(0x585, counting(8))));
        EXPECT_FALSE(record.verifyCRC(*ccsds)) << i;
    }
    // The stored CRC is big-endian: swapping the two bytes breaks it.
    auto swapped = good;
    // This relies on the two CRC bytes of the good packet being different, since swapping equal
    // bytes would change nothing.
    std::swap(swapped[swapped.size() - 1], swapped[swapped.size() - 2]);
    TavoHwPacket record(packetOf(TelemetryWriter::tavoPacketSpec(0x585, counting(8))));
    const auto swappedPacket = CCSDS::fromBytes(swapped);
    ASSERT_TRUE(swappedPacket);
    EXPECT_FALSE(record.verifyCRC(*swappedPacket));
}

TEST(TavoPacket, ShortDataFieldsAreRefused) {
    // The data field must hold the secondary header and the trailer: 10 bytes,
    // 8 for the ADP, 42 for the science kinds (with their metadata block).
    struct Case { uint16_t apid; size_t size; bool accepted; };
    // The sizes count the data field without the primary header. 10 is 6 bytes of secondary header
    // plus 4 of sync word and CRC, the ADP saves 2 by having no sync word, and the science kinds
    // add 32 of metadata.
    const Case cases[] = {{0x585, 10, true}, {0x585, 9, false}, {0x581, 8, true},  {0x581, 7, false},
                          {0x590, 42, true}, {0x590, 41, false}, {0x592, 9, false}, {0x585, 0, false}};
    for (const auto& c : cases) {
        auto spec = TelemetryWriter::tavoPacketSpec(c.apid, {});
        const size_t trailer = c.apid == 0x581 ? 2 : 4;
        const auto payload = anyPayload();
        // The payload fills what the two fixed parts leave. For 0x590 with size 42 that is 42 - 6
        // - 4 = 32 bytes, exactly the metadata block, and with 41 the block is one byte short.
        if (c.size >= 6 + trailer)
            spec.payload.assign(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(c.size - 6 - trailer));
        auto bytes = TelemetryWriter::tavoPacket(spec);
        if (c.size < 6 + trailer) { // too short for a trailer: cut the packet down and fix its length field
            // A CCSDS data field has at least one byte, because its length field stores the size
            // minus one. The case of size 0 is therefore tried with one byte. Size 9 gives 15
            // bytes in total and a length field of 8.
            bytes.resize(6 + std::max<size_t>(c.size, 1));
            bytes[4] = 0;
            bytes[5] = static_cast<uint8_t>(std::max<size_t>(c.size, 1) - 1);
        }
        const auto ccsds = CCSDS::fromBytes(bytes);
        ASSERT_TRUE(ccsds);
        const auto type = *TavoPacketTypes::fromAPID(c.apid);
        // The cut packets have no valid trailer left, yet they must be reported as incomplete. The
        // size check therefore has to come before the sync and CRC checks, which would otherwise
        // read beyond their fields.
        if (c.accepted)
            EXPECT_NO_THROW(typed(*ccsds, type)) << c.apid << " " << c.size;
        else
            EXPECT_EQ(errorOf([&] { typed(*ccsds, type); }).errorCase(), ShardmillError::Case::incompletePacket)
                << c.apid << " " << c.size;
    }
}

TEST(TavoPacket, RecordKeepsThePacketsAPIDAndGetsAFreshIdentity) {
    auto spec = TelemetryWriter::tavoPacketSpec(0x585, counting(4));
    // The APID is changed after the spec was made for 0x585, so the trailer keeps the hardware
    // sync word and the record passes its check. The record then reports the APID of the packet
    // and not that of its kind.
    spec.apid = 0x123;
    const CCSDS ccsds = packetOf(spec);
    const TavoHwPacket a(ccsds), b(ccsds);
    EXPECT_EQ(a.apid(), 0x123);
    // Two records of one packet are different records, each with its own UUID. A copy or a clone
    // keeps the UUID and counts as the same record.
    EXPECT_NE(a.uuid(), b.uuid());
    EXPECT_FALSE(a == b);
    const auto copy = a;
    EXPECT_TRUE(copy == a);
    EXPECT_EQ(a.clone()->uuid(), a.uuid());
}

TEST(TavoPacket, FieldValuesTextAndEquality) {
    const Support::UUID id;
    // The length is taken as given and not worked out from the three data bytes. Sub-seconds count
    // in units of 1/65535, so 65535 of them make a full second and the time is 100 + 1 = 101.
    TavoHwPacket hw(id, CCSDSSequenceFlag::lastSegment, 12, 1031, {1, 2, 3}, std::nullopt, 100, 65535, 7);
    EXPECT_EQ(hw.apid(), 0x585);
    EXPECT_EQ(hw.sync(), 0);
    EXPECT_EQ(hw.crc(), 0);
    EXPECT_EQ(hw.packetGenerationTime(), 101.0);
    EXPECT_EQ(hw.sclkString(), "1/100:65535");
    EXPECT_EQ(hw.description(), "(APID: 0x585) TAVO hardware pkt length: 1031  sequence count: 12");
    // An empty data field cannot be expressed in the length field, so a length of 0 still means
    // one data byte: 0 + 7 = 7.
    EXPECT_EQ(TavoHwPacket(id, CCSDSSequenceFlag::unsegmented, 0, 0, {}, std::nullopt, 0, 0, 0).totalLength(), 7);

    auto other = hw;
    // Equality leaves the data bytes out but takes the sync word in, so differing payloads alone
    // do not make two records unequal.
    other.setData({9, 9});
    EXPECT_TRUE(other == hw);
    other.setSync(1);
    EXPECT_FALSE(other == hw);

    // A real time, when given, takes precedence over the pair 7 and 7 that follows it. A negative
    // one cannot be held in the unsigned seconds and is refused.
    const TavoStatusPacket timed(id, CCSDSSequenceFlag::unsegmented, 0, 0, {}, 100.5, 7, 7, -1);
    EXPECT_EQ(timed.packetGenerationTimeSeconds(), 100u);
    EXPECT_EQ(timed.packetGenerationTimeSubSeconds(), 32768); // 0.5 × 65535 rounded
    EXPECT_NEAR(timed.packetGenerationTime(), 100.5, 0.5 / 65535);
    EXPECT_THROW(TavoStatusPacket(id, CCSDSSequenceFlag::unsegmented, 0, 0, {}, -1.0, 0, 0, -1), ShardmillError);
}

TEST(TavoPacket, KeyedFormRoundTrips) {
    const Support::UUID id;
    for (auto type : plainKinds) {
        // 3000000000 seconds lies above the signed 32-bit limit of 2147483647, so the round trip
        // fails if any step handles the seconds as a signed 32-bit number.
        auto record = TAVOPacket::packet(rawValue(type), id, CCSDSSequenceFlag::firstSegment, 77, 1234,
                                         counting(5), 3000000000u, 40000, 12);
        record->setSync(0x5555);
        record->setCrc(0xABCD);
        const auto json = record->jsonString();
        ASSERT_TRUE(json);
        const auto object = nlohmann::json::parse(*json);
        // The ADP leaves the key out altogether, although a sync word was set on the record just
        // before.
        EXPECT_EQ(object.contains("sync"), type != TavoPacketType::adp) << *json;
        EXPECT_EQ(object.contains("metaData"), false);
        // Base64 of the bytes 1 to 5.
        EXPECT_EQ(object["data"], "AQIDBAU=");
        EXPECT_EQ(object["sequenceFlag"], 1);
        EXPECT_EQ(object["uuid"], id.uuidString());
        EXPECT_DOUBLE_EQ(object["packetGenerationTime"].get<double>(), 3000000000.0 + 40000.0 / 65535.0);

        const Support::JSONDecoder decoder;
        auto check = [&](const TAVOPacket& back) {
            EXPECT_EQ(back.packetType(), type);
            EXPECT_EQ(back.packetCount(), 12);
            EXPECT_EQ(back.uuid(), id);
            EXPECT_EQ(back.apid(), rawValue(type));
            EXPECT_EQ(back.sequenceCount(), 77);
            EXPECT_EQ(back.length(), 1234);
            EXPECT_EQ(back.packetGenerationTimeSeconds(), 3000000000u);
            EXPECT_EQ(back.packetGenerationTimeSubSeconds(), 40000);
            EXPECT_TRUE(std::ranges::equal(back.data(), counting(5)));
            // Since the ADP never wrote its 0x5555, the decoded record falls back to 0.
            EXPECT_EQ(back.sync(), type == TavoPacketType::adp ? 0 : 0x5555);
            EXPECT_EQ(back.crc(), 0xABCD);
        };
        // Decoding needs the concrete class at compile time, so three kinds stand for the reading
        // side, while the writing side is checked for each kind in the list.
        if (type == TavoPacketType::adp) check(decoder.decode<TavoAdpPacket>(*json));
        if (type == TavoPacketType::hw) check(decoder.decode<TavoHwPacket>(*json));
        if (type == TavoPacketType::catalogList) check(decoder.decode<TavoCatalogListPacket>(*json));
    }
    // Key order of the written form.
    const TavoHwPacket hw(id, CCSDSSequenceFlag::unsegmented, 1, 2, {}, std::nullopt, 3, 4, 5);
    const std::string json = *hw.jsonString();
    std::vector<size_t> at;
    // The closing quotes matter: without them the search for packetGenerationTime would also match
    // the start of the two longer keys.
    for (const char* k : {"\"packetCount\"", "\"uuid\"", "\"apid\"", "\"sequenceFlag\"", "\"sequenceCount\"",
                          "\"length\"", "\"packetGenerationTime\"", "\"packetGenerationTimeSeconds\"",
                          "\"packetGenerationTimeSubSeconds\"", "\"data\"", "\"sync\"", "\"crc\""})
        at.push_back(json.find(k));
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << json;
    // A missing key yields npos, the largest value, so a missing last key would still pass the
    // order check above.
    EXPECT_EQ(std::count(at.begin(), at.end(), std::string::npos), 0);
}

TEST(TavoPacket, KeyedFormDefaultsAndFaults) {
    const Support::UUID id;
    const TavoHwPacket hw(id, CCSDSSequenceFlag::unsegmented, 1, 2, {7}, std::nullopt, 3, 4, 5);
    auto object = nlohmann::json::parse(*hw.jsonString());
    const Support::JSONDecoder decoder;

    // The packet count is optional and falls back to -1, the same value that a record built from a
    // CCSDS packet has.
    auto withoutCount = object;
    withoutCount.erase("packetCount");
    EXPECT_EQ(decoder.decode<TavoHwPacket>(withoutCount.dump()).packetCount(), -1);

    auto realOnly = object;
    // One half of the pair is enough to make it unusable. The sub-seconds key is still there with
    // the value 4, but the real time decides.
    realOnly.erase("packetGenerationTimeSeconds");
    realOnly["packetGenerationTime"] = 100.5;
    const auto fromReal = decoder.decode<TavoHwPacket>(realOnly.dump());
    EXPECT_EQ(fromReal.packetGenerationTimeSeconds(), 100u);
    EXPECT_NEAR(fromReal.packetGenerationTime(), 100.5, 0.5 / 65535);

    auto pairWins = object;
    // With both forms present and in conflict, the integer pair is used: 3 seconds, not 999.
    pairWins["packetGenerationTime"] = 999.0;
    EXPECT_EQ(decoder.decode<TavoHwPacket>(pairWins.dump()).packetGenerationTimeSeconds(), 3u);

    // These keys have no default, so the loss of a single one makes decoding fail.
    for (const char* required : {"uuid", "apid", "sequenceFlag", "sequenceCount", "length", "data", "sync", "crc"}) {
        auto missing = object;
        missing.erase(required);
        EXPECT_THROW(decoder.decode<TavoHwPacket>(missing.dump()), Support::DecodingError) << required;
    }
    // With neither a complete pair nor a real time left, there is nothing to take the time from.
    auto noTime = realOnly;
    noTime.erase("packetGenerationTime");
    EXPECT_THROW(decoder.decode<TavoHwPacket>(noTime.dump()), Support::DecodingError);
    auto badFlag = object;
    // The sequence flag is a two-bit field, so 3 is its largest value.
    badFlag["sequenceFlag"] = 4;
    EXPECT_THROW(decoder.decode<TavoHwPacket>(badFlag.dump()), Support::DecodingError);
    // The ADP reads no sync word.
    auto adp = object;
    adp.erase("sync");
    EXPECT_EQ(decoder.decode<TavoAdpPacket>(adp.dump()).sync(), 0);
}

// Runs both forms of the factory for each defined kind and then the APIDs it must refuse. Among
// the times tried, 0.999995 rounds up to the full 65535 sub-seconds, and 4294967295.75 uses the
// largest seconds value that 32 bits can hold.
TEST(TavoPacket, FactoryBuildsTheKindOfTheAPID) {
    const Support::UUID id;
    for (auto type : TavoPacketTypes::allTypes()) {
        if (type == TavoPacketType::undefined) continue;
        auto first = TAVOPacket::packet(rawValue(type), id, CCSDSSequenceFlag::lastSegment, 5, 999, anyPayload(),
                                        11, 22, -1);
        EXPECT_EQ(first->packetType(), type);
        EXPECT_EQ(first->apid(), rawValue(type));
        // The clone must keep the concrete class and not come back as a plain base record.
        EXPECT_EQ(first->typeName(), first->clone() ? dynamic_cast<TAVOPacket&>(*first->clone()).typeName() : "");
        EXPECT_EQ(first->length(), 999);
        EXPECT_EQ(first->packetGenerationTimeSeconds(), 11u);
        EXPECT_EQ(first->packetGenerationTimeSubSeconds(), 22);
        // A record built from field values has read no trailer, so both values stay 0.
        EXPECT_EQ(first->sync() + first->crc(), 0);
        EXPECT_EQ(first->payload(), anyPayload());

        // This form takes the packet count first and then one real time. 0.5 × 65535 is 32767.5,
        // which rounds to 32768.
        auto second = TAVOPacket::packet(rawValue(type), id, CCSDSSequenceFlag::lastSegment, 5, 999, anyPayload(),
                                         -1, 12.5);
        EXPECT_EQ(second->packetGenerationTimeSeconds(), 12u);
        EXPECT_EQ(second->packetGenerationTimeSubSeconds(), 32768);
        // Fractional times come back as given, to within half a sub-second count.
        for (double time : {7.25, 100.5, 0.999995, 4294967295.75})
            EXPECT_NEAR(TAVOPacket::packet(rawValue(type), id, CCSDSSequenceFlag::lastSegment, 5, 999, anyPayload(),
                                           -1, time)
                            ->packetGenerationTime(),
                        time, 0.5 / 65535)
                << time;
    }
    const auto hw = TAVOPacket::packet(0x585, id, CCSDSSequenceFlag::unsegmented, 0, 999, {1, 2}, 0, 0, 0);
    EXPECT_NE(dynamic_cast<TavoHwPacket*>(hw.get()), nullptr);
    EXPECT_TRUE(std::ranges::equal(hw->data(), std::vector<uint8_t>{1, 2}));

    // 0x58D to 0x58F form the gap between the last plain kind and the science kinds, and 0x593
    // lies just past the end. -1 is the raw value of the undefined kind, which is known by name
    // but cannot be built.
    for (int64_t apid : {0x58D, 0x58E, 0x58F, 0x593, -1}) {
        auto error = errorOf([&] { TAVOPacket::packet(apid, id, CCSDSSequenceFlag::unsegmented, 0, 0, {}, 0, 0, 0); });
        EXPECT_EQ(error.errorCase(), ShardmillError::Case::undefinedPacketAPID);
        EXPECT_EQ(error.text(), std::to_string(apid));
        // The time of -5.0 is invalid as well. Getting the APID error shows that the APID is
        // looked at before the time.
        error = errorOf([&] { TAVOPacket::packet(apid, id, CCSDSSequenceFlag::unsegmented, 0, 0, {}, 0, -5.0); });
        EXPECT_EQ(error.errorCase(), ShardmillError::Case::undefinedPacketAPID);
    }
    // The message gives the APID in decimal: 0x58D is 1421.
    EXPECT_STREQ(errorOf([&] { TAVOPacket::packet(0x58D, id, CCSDSSequenceFlag::unsegmented, 0, 0, {}, 0, 0, 0); })
                     .what(),
                 "Undefined packet APID: 1421");

    // A science record whose metadata names version 7 is refused, for data and fetch alike.
    const auto version7 = TelemetryWriter::tavoSciencePayload({.version = 7}, {});
    for (int64_t apid : {0x590, 0x591})
        EXPECT_EQ(errorOf([&] { TAVOPacket::packet(apid, id, CCSDSSequenceFlag::unsegmented, 0, 0, version7, 0, 0, 0); })
                      .errorCase(),
                  ShardmillError::Case::unsupportedFSW);
}

TEST(TavoPacket, ListsOfPackets) {
    const Support::UUID wanted;
    std::vector<std::shared_ptr<Packet>> list;
    for (int64_t apid : {0x585, 0x590, 0x592, 0x580, 0x587})
        list.push_back(TAVOPacket::packet(apid, apid == 0x580 ? wanted : Support::UUID(), CCSDSSequenceFlag::unsegmented,
                                          0, 0, anyPayload(), 0, 0, -1));
    // The lookups return plain pointers to the packets that the list owns, so they stay usable
    // only as long as the list keeps those packets. No match gives a null pointer.
    EXPECT_EQ(Packets::firstWithUUID(list, wanted), list[3].get());
    EXPECT_EQ(Packets::firstWithUUID(list, Support::UUID()), nullptr);
    // Matches keep the order of the list: 0x585 stands before 0x580 here, although its APID is
    // higher.
    EXPECT_EQ(Packets::ofCategory(list, PacketCategory::housekeeping),
              (std::vector<const Packet*>{list[0].get(), list[3].get()}));
    EXPECT_EQ(Packets::ofCategory(list, PacketCategory::science).size(), 1u);
    EXPECT_EQ(Packets::ofCategory(list, PacketCategory::catalog).size(), 1u);
    EXPECT_EQ(Packets::ofCategory(list, PacketCategory::memory).size(), 1u);
    EXPECT_TRUE(Packets::ofCategory(list, PacketCategory::log).empty());
    // For the undefined kind record() returns null, where the factory by APID throws.
    EXPECT_EQ(TAVOPacket::record(TavoPacketType::undefined, *CCSDS::fromBytes(TelemetryWriter::tavoPacket(
                                                               TelemetryWriter::tavoPacketSpec(0x585, {})))),
              nullptr);
}
