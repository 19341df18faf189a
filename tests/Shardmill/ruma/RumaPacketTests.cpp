/*
 * Runs Ruma packets made by the writer through the packet classes and checks decoding, refusal,
 * logging, equality and the factory. For a hardware packet the constructor checks the trailer's
 * sync word, then its CRC, and then reads the six-byte time code, so a test of a later step needs
 * valid input for the earlier ones. Autonomy packets skip both trailer checks. Records can also be
 * built memberwise, without a trailer, and then take their time from a real number if one is
 * given.
 */
#include <gtest/gtest.h>

#include <algorithm>


#include "../PacketTesting.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/base/ShardmillLogger.hpp"
#include "Shardmill/ruma/RumaAdcRegPacket.hpp"
#include "Shardmill/ruma/RumaAnalogHKPacket.hpp"
#include "Shardmill/ruma/RumaAutonomyPacket.hpp"
#include "Shardmill/ruma/RumaCmdlogPacket.hpp"
#include "Shardmill/ruma/RumaDumpPacket.hpp"
#include "Shardmill/ruma/RumaDwellPacket.hpp"
#include "Shardmill/ruma/RumaHwPacket.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "TelemetryWriter/CCSDSPacketWriter.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"
#include "TestLog/LogCapture.hpp"

using namespace Shardmill;
using TelemetryWriter::RumaPacketSpec;

namespace {

// Returns a fresh, valid hardware packet description each time, so a test can spoil one property
// and know that nothing else causes the failure.
RumaPacketSpec hwSpec() {
    RumaPacketSpec spec;
    spec.apid = 0x585;
    spec.sequenceCount = 42;
    spec.seconds = 0x01020304;
    spec.subSeconds = 0xABCD;
    spec.body = {10, 11, 12, 13, 14, 15, 16, 17};
    return spec;
}

} // namespace

TEST(RumaPacket, ReadsHeaderTimeCodeTrailerAndData) {
    const auto ccsds = ccsdsOf(TelemetryWriter::rumaPacket(hwSpec()));
    const RumaHwPacket packet(ccsds);
    EXPECT_EQ(packet.packetType(), RumaPacketType::hw);
    EXPECT_EQ(packet.apid(), 0x585);
    EXPECT_EQ(packet.sequenceCount(), 42);
    EXPECT_EQ(packet.sequenceFlag(), CCSDSSequenceFlag::unsegmented);
    // The data field is 6 time-code bytes, 8 payload bytes and 4 trailer bytes, 18 in all, and
    // CCSDS stores one less. The total adds the 6-byte primary header, giving 24.
    EXPECT_EQ(packet.length(), 6 + 8 + 4 - 1);
    EXPECT_EQ(packet.totalLength(), 6 + 6 + 8 + 4);
    EXPECT_EQ(packet.packetGenerationTimeSeconds(), 0x01020304u);
    EXPECT_EQ(packet.packetGenerationTimeSubSeconds(), 0xABCD);
    EXPECT_TRUE(std::ranges::equal(packet.data(), hwSpec().body));
    EXPECT_EQ(packet.payload(), hwSpec().body);
    EXPECT_EQ(packet.sync(), 0x9999);
    // The stored CRC is the one from the packet's trailer, and the constructor has already
    // compared it with the computed value by this point.
    EXPECT_EQ(packet.crc(), *Packet::trailerCRC(ccsds));
    EXPECT_EQ(packet.packetCount(), -1);
    EXPECT_EQ(packet.instrumentType(), InstrumentType::ruma);
    EXPECT_TRUE(packet.isHousekeeping());
    EXPECT_FALSE(packet.isScience() || packet.isCatalog() || packet.isMemory() || packet.isLog());
    EXPECT_EQ(packet.description(), "(APID: 0x585) RUMA hardware pkt length: 17  sequence count: 42");
    // Appended to a line, as the extractor's report lines take it, the text is the same.
    std::string line = "Extracted #1: ";
    packet.appendDescription(line);
    EXPECT_EQ(line, "Extracted #1: (APID: 0x585) RUMA hardware pkt length: 17  sequence count: 42");

    // Each record made from the packet has its own identity.
    const RumaHwPacket again(ccsds);
    EXPECT_NE(packet.uuid(), again.uuid());
    EXPECT_FALSE(packet == again);
}

TEST(RumaPacket, WrongSyncWordIsReportedBeforeTheCRCAndLogged) {
    // The capture has to exist before the packet is built, because the message is logged inside
    // the constructor. Trace level lets every message through, so a second one would be noticed.
    TestLog::LogCapture log("Shardmill", spdlog::level::trace);
    auto spec = hwSpec();
    spec.sync = 0x3412; // trailer bytes 0x12 0x34
    // The CRC is spoilt as well, so the packet fails both checks and the reported error shows
    // which of them runs first.
    spec.corruptCRC = true;
    const auto error = errorOf([&] { RumaHwPacket packet(ccsdsOf(TelemetryWriter::rumaPacket(spec))); });
    EXPECT_EQ(error.errorCase(), ShardmillError::Case::wrongPacketSyncPattern);
    EXPECT_STREQ(error.what(), "Wrong Hardware packet sync pattern");
    ASSERT_EQ(log.lines().size(), 1u); // no CRC message follows
    // The CRC in the message is still 0, as the constructor stops at the sync word.
    EXPECT_EQ(log.lines()[0], "RumaHwPacket.verifySync(of:).181 Wrong SYNC: 3412 CRC:    0)");
}

TEST(RumaPacket, WrongCRCIsReportedAndLogged) {
    TestLog::LogCapture log("Shardmill", spdlog::level::trace);
    auto spec = hwSpec();
    spec.corruptCRC = true;
    const auto ccsds = ccsdsOf(TelemetryWriter::rumaPacket(spec));
    const auto error = errorOf([&] { RumaHwPacket packet(ccsds); });
    EXPECT_EQ(error.errorCase(), ShardmillError::Case::wrongPacketCRC);
    EXPECT_STREQ(error.what(), "Wrong Hardware packet CRC");
    ASSERT_EQ(log.lines().size(), 1u);
    // "have" is the CRC computed over the packet and "should be" is the one in its trailer, so
    // swapping them would mislead whoever reads the log.
    EXPECT_EQ(log.lines()[0], "RumaHwPacket.verifyCRC(of:).170 wrong CRC: have " +
                                  std::to_string(*Packet::computeCRC(ccsds)) + " should be " +
                                  std::to_string(*Packet::trailerCRC(ccsds)));
}

TEST(RumaPacket, ChecksFailWithoutLoggingAboveTheirLevel) {
    auto wrongSync = hwSpec();
    wrongSync.sync = 0x1111;
    auto wrongCRC = hwSpec();
    wrongCRC.corruptCRC = true;
    {
        // Each capture lives in its own block, so the first one ends before the next begins. The
        // sync message is already silent at err, and the CRC message at critical, but the
        // exception is thrown in both cases.
        TestLog::LogCapture log("Shardmill", spdlog::level::err);
        EXPECT_THROW(RumaHwPacket(ccsdsOf(TelemetryWriter::rumaPacket(wrongSync))), ShardmillError);
        EXPECT_TRUE(log.lines().empty());
    }
    {
        TestLog::LogCapture log("Shardmill", spdlog::level::critical);
        EXPECT_THROW(RumaHwPacket(ccsdsOf(TelemetryWriter::rumaPacket(wrongCRC))), ShardmillError);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(RumaPacket, CRCCoversPrimaryHeaderTimeCodeSyncAndPayload) {
    const auto bytes = TelemetryWriter::rumaPacket(hwSpec());
    const size_t n = bytes.size();
    // A primary-header byte (sequence count), a time-code byte, a payload byte, a sync byte.
    for (size_t position : {size_t{3}, size_t{7}, size_t{14}, n - 4}) {
        auto changed = bytes;
        // Flips a single bit, which is enough for the computed CRC to differ from the untouched
        // one in the trailer.
        changed[position] ^= 0x40;
        RumaPacketSpec spec = hwSpec();
        auto ccsds = ccsdsOf(changed);
        // verifyCRC on its own, through a record made memberwise.
        RumaHwPacket record(Support::UUID(), CCSDSSequenceFlag::unsegmented, 0, 0, {}, std::nullopt, 0, 0, -1);
        // Building the packet from these bytes would not do for the last position, since the
        // changed sync word would be refused before the CRC was looked at.
        EXPECT_FALSE(record.verifyCRC(ccsds)) << position;
        // verifyCRC stores the trailer's value even when the check fails, so crc() being set does
        // not mean that the packet passed.
        EXPECT_EQ(record.crc(), *Packet::trailerCRC(ccsds));
    }
}

TEST(RumaPacket, KindsExpectTheirOwnSyncWords) {
    auto spec = hwSpec();
    // Dump and dwell packets share 0x7777, ADC register packets need 0x3333 and hardware packets
    // need 0x9999. A sync word valid for one kind is therefore refused by another, as the last
    // case shows.
    spec.sync = 0x7777;
    spec.apid = 0x587;
    EXPECT_NO_THROW(RumaDumpPacket(ccsdsOf(TelemetryWriter::rumaPacket(spec))));
    spec.apid = 0x589;
    EXPECT_NO_THROW(RumaDwellPacket(ccsdsOf(TelemetryWriter::rumaPacket(spec))));
    spec.apid = 0x58C;
    spec.sync = 0x3333;
    EXPECT_NO_THROW(RumaAdcRegPacket(ccsdsOf(TelemetryWriter::rumaPacket(spec))));
    spec.sync = 0x7777;
    EXPECT_STREQ(errorOf([&] { RumaAdcRegPacket(ccsdsOf(TelemetryWriter::rumaPacket(spec))); }).what(),
                 "Wrong ADC Register Dump packet sync pattern");
}

TEST(RumaPacket, AutonomyPacketSkipsTrailerChecksAndKeepsItsTimeCode) {
    auto spec = hwSpec();
    spec.apid = 0x560;
    spec.sync = 0xBEEF;
    spec.corruptCRC = true;
    const RumaAutonomyPacket packet(ccsdsOf(TelemetryWriter::rumaPacket(spec)));
    // Sync and CRC stay 0 because they are not read, so here 0 means unchecked rather than a value
    // found in the trailer.
    EXPECT_EQ(packet.sync(), 0);
    EXPECT_EQ(packet.crc(), 0);
    EXPECT_EQ(packet.packetGenerationTimeSeconds(), 0x01020304u);
    // The data holds the six time-code bytes followed by the payload, without the trailer. Code
    // that reads autonomy data has to skip those six bytes, although the time has been decoded
    // from them as well.
    const std::vector<uint8_t> expected{1, 2, 3, 4, 0xAB, 0xCD, 10, 11, 12, 13, 14, 15, 16, 17};
    EXPECT_TRUE(std::ranges::equal(packet.data(), expected));
}

TEST(RumaPacket, ClearSecondaryHeaderFlagKeepsTheTimeCodeInTheData) {
    auto spec = hwSpec();
    spec.secondaryHeader = false;
    const RumaHwPacket packet(ccsdsOf(TelemetryWriter::rumaPacket(spec)));
    EXPECT_EQ(packet.packetGenerationTimeSubSeconds(), 0xABCD);
    // The flag decides whether the time code is cut from the data, not whether it is read: 6 + 8 =
    // 14 bytes remain, starting with the first byte of the seconds.
    EXPECT_EQ(packet.data().size(), 14u);
    EXPECT_EQ(packet.data()[0], 1);
}

TEST(RumaPacket, ShortDataFieldsAreRefusedWithoutReadingPastThem) {
    // A sealed field gets a matching trailer appended, while an unsealed one stands alone as the
    // whole data field. The time-code cases must be sealed, because otherwise they would already
    // fail at the sync word.
    struct Case { std::vector<uint8_t> field; bool sealed; ShardmillError::Case expected; };
    const Case cases[] = {
        {{0x99}, false, ShardmillError::Case::wrongPacketSyncPattern},          // no room for a sync word
        {{0x99, 0x99, 0x00}, false, ShardmillError::Case::wrongPacketSyncPattern},
        {{}, true, ShardmillError::Case::incompletePacket},                      // trailer only: no time code
        {{1, 2, 3, 4, 5}, true, ShardmillError::Case::incompletePacket},
        {{0, 0, 0, 1}, true, ShardmillError::Case::incompletePacket},
    };
    for (const auto& c : cases) {
        TelemetryWriter::PacketHeader header;
        header.apid = 0x585;
        const auto bytes = c.sealed ? TelemetryWriter::sealedRumaPacket(hwSpec(), c.field)
                                    : TelemetryWriter::ccsdsPacket(header, c.field);
        EXPECT_EQ(errorOf([&] { RumaHwPacket(ccsdsOf(bytes)); }).errorCase(), c.expected) << c.field.size();
        // Of the sealed cases, just the empty one is below two bytes. With the 4 trailer bytes its
        // data field has 4, still short of the six-byte time code, so the autonomy packet throws
        // even without trailer checks.
        if (c.sealed && c.field.size() < 2) { // the autonomy packet needs only the time code
            auto autonomy = hwSpec();
            autonomy.apid = 0x560;
            EXPECT_THROW(RumaAutonomyPacket(ccsdsOf(TelemetryWriter::sealedRumaPacket(autonomy, c.field))),
                         ShardmillError);
        }
    }
    // Six time-code bytes and the trailer: an empty payload.
    const RumaHwPacket empty(ccsdsOf(TelemetryWriter::sealedRumaPacket(hwSpec(), std::vector<uint8_t>{0, 0, 0, 9, 0, 1})));
    EXPECT_TRUE(empty.data().empty());
    EXPECT_EQ(empty.packetGenerationTimeSeconds(), 9u);
}

TEST(RumaPacket, GenerationTimeKeepsItsSubSecondsThroughRealNumbers) {
    RumaHwPacket packet(Support::UUID(), CCSDSSequenceFlag::unsegmented, 0, 0, {}, std::nullopt, 5, 65535, -1);
    // Sub-seconds are divided by 65535, not 65536, so the largest count makes a full second: 5 +
    // 65535 / 65535 = 6.0. The clock string keeps the raw pair instead.
    EXPECT_DOUBLE_EQ(packet.packetGenerationTime(), 6.0);
    EXPECT_EQ(packet.sclkString(), "1/5:65535");

    // Every sub-second count survives the real-number form and the split back.
    for (uint32_t seconds : {0u, 12u, 1234567u, 4294967295u}) {
        // 65535 sub-seconds is a whole second in the real-number form, so it comes back as seconds + 1.
        for (uint32_t subSeconds = 0; subSeconds < 65535; ++subSeconds) {
            // Near 4294967295 a double has steps of about 4.8e-07 s, while one sub-second is about
            // 1.5e-05 s. Rounding to the nearest count therefore still recovers the exact value,
            // where cutting off the fraction could lose one.
            const double time = PacketTimeCode::time(seconds, static_cast<uint16_t>(subSeconds));
            // The explicit 7 and 3 differ from nearly all the times tried, so a record that used
            // them instead of the real number would soon be caught.
            const RumaCmdlogPacket record(Support::UUID(), CCSDSSequenceFlag::unsegmented, 0, 0, {}, time, 7, 3, 1);
            if (record.packetGenerationTimeSeconds() != seconds || record.packetGenerationTimeSubSeconds() != subSeconds) {
                // The loops make 4 × 65535 = 262140 round trips. FAIL leaves the test at the first
                // mismatch instead of reporting thousands of them.
                FAIL() << seconds << ":" << subSeconds << " came back as " << record.sclkString();
            }
        }
    }

    // A given real-number time wins over the explicit fields.
    const RumaCmdlogPacket half(Support::UUID(), CCSDSSequenceFlag::unsegmented, 0, 0, {}, 12.5, 7, 3, 1);
    EXPECT_EQ(half.packetGenerationTimeSeconds(), 12u);
    EXPECT_EQ(half.packetGenerationTimeSubSeconds(), 32768); // 0.5 × 65535 rounded

    // The whole seconds must fit in 32 bits. 4294967296.0 is the first value too large, and
    // negative, NaN and infinite times are refused too, before a conversion to an integer could go
    // wrong.
    for (double bad : {-0.5, 4294967296.0, std::nan(""), double(INFINITY)})
        EXPECT_EQ(errorOf([&] { RumaCmdlogPacket(Support::UUID(), CCSDSSequenceFlag::unsegmented, 0, 0, {}, bad, 0, 0, 1); })
                      .errorCase(),
                  ShardmillError::Case::unknownError)
            << bad;
}

TEST(RumaPacket, MemberwiseRecordsAndEquality) {
    const Support::UUID id;
    const std::vector<uint8_t> data{1, 2, 3};
    RumaAdcRegPacket a(id, CCSDSSequenceFlag::firstSegment, 7, 41, data, std::nullopt, 100, 5, 3);
    EXPECT_EQ(a.apid(), 0x58C);
    // No trailer is read for a memberwise record, so sync and CRC start at 0 unless the longer
    // constructor below supplies them.
    EXPECT_EQ(a.sync(), 0);
    EXPECT_EQ(a.crc(), 0);
    EXPECT_EQ(a.description(), "RUMA ADC register dump pkt length: 41  sequence count: 7");

    // Copying keeps the uuid, so the two stay equal until a field that counts in the comparison
    // changes.
    RumaAdcRegPacket b = a;
    b.setData({9, 9});
    EXPECT_TRUE(a == b); // data takes no part
    b.setCrc(1);
    EXPECT_FALSE(a == b);

    // setHeader copies only the primary-header fields.
    auto ccsds = ccsdsOf(TelemetryWriter::rumaPacket(hwSpec()));
    a.setHeader(ccsds);
    // The APID now belongs to a hardware packet, but the object is still an ADC register packet.
    // Data, packet count and time are left as they were.
    EXPECT_EQ(a.apid(), 0x585);
    EXPECT_EQ(a.sequenceCount(), 42);
    EXPECT_EQ(a.length(), ccsds.dataLength());
    EXPECT_TRUE(std::ranges::equal(a.data(), data));
    EXPECT_EQ(a.packetCount(), 3);
    EXPECT_EQ(a.packetGenerationTimeSeconds(), 100u);

    const RumaAnalogHKPacket full(4, id, 0x123, CCSDSSequenceFlag::lastSegment, 1, 2, std::nullopt, 3, 4, data,
                                  0x5555, 0xBEEF);
    EXPECT_EQ(full.apid(), 0x123);
    EXPECT_EQ(full.sync(), 0x5555);
    EXPECT_EQ(full.crc(), 0xBEEF);
    // The packet type follows from the class, not from the APID, so an unrelated 0x123 does not
    // change it.
    EXPECT_EQ(full.packetType(), RumaPacketType::analogHK);

    RumaAdcRegPacket empty(id, CCSDSSequenceFlag::unsegmented, 0, 0, {}, std::nullopt, 0, 0, -1);
    // A length of 0 stands for one data byte, so the total is 6 + 0 + 1 = 7 even though this
    // record holds no data.
    EXPECT_EQ(empty.totalLength(), 7);
}

TEST(RumaPacket, FactoryMakesTheKindTheAPIDNames) {
    const Support::UUID id;
    // The two integer arguments select the overload with explicit time fields, which keeps 65535
    // as given. Through a real number it would have become the next full second.
    auto made = RumaPacket::packet(0x584, id, CCSDSSequenceFlag::unsegmented, 1, 2, {}, uint32_t{3}, uint16_t{65535}, 4);
    ASSERT_TRUE(dynamic_cast<RumaCmdlogPacket*>(made.get()));
    EXPECT_EQ(made->packetType(), RumaPacketType::cmdlog);
    EXPECT_EQ(made->uuid(), id);
    EXPECT_EQ(made->packetGenerationTimeSubSeconds(), 65535);
    EXPECT_TRUE(made->data().empty());
    EXPECT_EQ(made->sync(), 0);

    auto timed = RumaPacket::packet(0x560, id, CCSDSSequenceFlag::unsegmented, 1, 2, {7}, 1.5, 4);
    EXPECT_EQ(timed->packetType(), RumaPacketType::autonomy);
    EXPECT_EQ(timed->packetGenerationTimeSeconds(), 1u);
    // The overload with one double does split its time: 1.5 gives 1 second and 0.5 × 65535 =
    // 32767.5, rounded up to 32768.
    EXPECT_EQ(timed->packetGenerationTimeSubSeconds(), 32768);

    // The refused APIDs include gaps between valid ones, such as 0x58B just below the ADC register
    // packet's 0x58C, so a range check on the APID would not be enough to find the kind.
    for (int64_t apid : {int64_t{0x58B}, int64_t{-1}, int64_t{0x562}, int64_t{0x581}, int64_t{0x58D}, int64_t{0x591}}) {
        const auto error = errorOf([&] { RumaPacket::packet(apid, id, CCSDSSequenceFlag::unsegmented, 0, 0, {}, 0.0, 0); });
        EXPECT_EQ(error.errorCase(), ShardmillError::Case::undefinedPacketAPID);
        EXPECT_EQ(error.what(), "Undefined packet APID: " + std::to_string(apid));
    }
}
