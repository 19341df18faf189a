/*
 * Builds QOR packets as raw CCSDS bytes or field by field and checks what the packet classes
 * report. A record read from CCSDS takes its six-byte secondary header from the data field and
 * keeps the full APID, whereas one made memberwise or by the factory gets a short APID and
 * explicit times. The factory picks the class from the APID and throws a ShardmillError where it
 * has none to make.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../PacketTesting.hpp"
#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/qor/QorHkPacket.hpp"
#include "Shardmill/qor/QorMroPacket.hpp"
#include "Shardmill/qor/QorSci2HkPacket.hpp"
#include "Shardmill/qor/QorScience2Packet.hpp"
#include "TelemetryWriter/CCSDSPacketWriter.hpp"
#include "TelemetryWriter/QorPacketWriter.hpp"

using namespace Shardmill;
using TelemetryWriter::QorPacketSpec;

namespace {

// Puts the field bytes behind a primary header unchanged, so a test decides each secondary-header
// byte itself and can also make fields too short to hold one.
CCSDS withField(uint16_t apid, std::vector<uint8_t> field) {
    TelemetryWriter::PacketHeader header;
    header.apid = apid;
    header.sequenceCount = 9;
    return ccsdsOf(TelemetryWriter::ccsdsPacket(header, field));
}

} // namespace

TEST(QORPacket, ReadsTheSecondaryHeader) {
    struct Case {
        std::vector<uint8_t> field;
        uint8_t errorBlockId; bool blockError, illegalApid, illegalLength; uint32_t seconds; uint16_t thousandths;
        double time;
    };
    // Byte 0 holds the error block id in its low five bits, then blockError in bit 5, illegalApid
    // in bit 6 and illegalLength in bit 7. 0xA5 is 1010 0101, so the id is 5, blockError and
    // illegalLength are set and illegalApid is clear. Bytes 1 to 4 are big-endian seconds,
    // 0x12345678 being 305419896, and byte 5 counts thousandths, 0x9A being 154.
    const Case cases[] = {
        {{0xA5, 0x12, 0x34, 0x56, 0x78, 0x9A}, 5, true, false, true, 305419896, 154, 305419896.154},
        {{0xE5, 0x00, 0x01, 0x00, 0x00, 0x7F, 1, 2}, 5, true, true, true, 65536, 127, 65536.127},
        {{0xFF, 0, 0, 0, 0, 0}, 31, true, true, true, 0, 0, 0.0},
        {{0x20, 0x00, 0x00, 0x01, 0x00, 0xFF}, 0, true, false, false, 256, 255, 256.255},
    };
    for (const auto& c : cases) {
        const QorHkPacket packet(withField(0x6C2, c.field));
        SCOPED_TRACE(packet.sclkString());
        EXPECT_EQ(packet.errorBlockId(), c.errorBlockId);
        EXPECT_EQ(packet.blockError(), c.blockError);
        EXPECT_EQ(packet.illegalApid(), c.illegalApid);
        EXPECT_EQ(packet.illegalLength(), c.illegalLength);
        EXPECT_EQ(packet.packetGenerationTimeSeconds(), c.seconds);
        EXPECT_EQ(packet.packetGenerationTimeSubSeconds(), c.thousandths);
        EXPECT_DOUBLE_EQ(packet.packetGenerationTime(), c.time);
        // The clock string ends in .000 whatever the thousandths are, so it can't be used to
        // recover the full generation time.
        EXPECT_EQ(packet.sclkString(), "1/" + std::to_string(c.seconds) + ".000");
        // The packet data starts after the six secondary-header bytes, so just the second case,
        // with its trailing 1 and 2, has any.
        EXPECT_TRUE(std::ranges::equal(packet.data(), std::span(c.field).subspan(6)));
    }
}

TEST(QORPacket, RecordFromCCSDSKeepsTheFullAPID) {
    QorPacketSpec spec;
    spec.apid = 0x6E0;
    spec.sequenceCount = 77;
    spec.seconds = 1234;
    spec.thousandths = 200;
    spec.data = {1, 2, 3};
    const auto ccsds = ccsdsOf(TelemetryWriter::qorPacket(spec));
    const QorMroPacket packet(ccsds);
    EXPECT_EQ(packet.apid(), 0x6E0);
    EXPECT_EQ(packet.packetType(), QORPacketType::mro);
    EXPECT_EQ(packet.sequenceCount(), 77);
    // The CCSDS length is one less than the data field: 6 header bytes plus 3 data bytes make 9,
    // stored as 8.
    EXPECT_EQ(packet.length(), 8);
    // A record read from CCSDS has no packet count of its own yet, which is marked by -1.
    EXPECT_EQ(packet.packetCount(), -1);
    EXPECT_EQ(packet.payload(), spec.data);
    EXPECT_TRUE(packet.isMemory());
    EXPECT_EQ(packet.instrumentType(), InstrumentType::qor);

    const QorMroPacket again(ccsds);
    EXPECT_FALSE(packet == again); // fresh uuids
    EXPECT_FALSE(dynamic_cast<const EventPacket*>(static_cast<const Packet*>(&packet)));
}

TEST(QORPacket, ShortDataFieldsAreRefused) {
    // Six bytes are exactly the secondary header, which is valid and leaves no data. Five bytes
    // are one short and must throw before the header is read.
    EXPECT_TRUE(QorHkPacket(withField(0x6C2, {0, 0, 0, 0, 0, 0})).data().empty());
    for (size_t size : {size_t{1}, size_t{5}})
        EXPECT_EQ(errorOf([&] { QorHkPacket(withField(0x6C2, std::vector<uint8_t>(size, 0xFF))); }).errorCase(),
                  ShardmillError::Case::incompletePacket)
            << size;
}

TEST(QORPacket, MemberwiseRecordsTextAndEquality) {
    const Support::UUID id;
    // After the data come the real-number time 99.5, then seconds 1234, thousandths 500 and packet
    // count 3. The differing times show which one the record takes.
    QorHkPacket a(id, CCSDSSequenceFlag::unsegmented, 7, 41, {1, 2}, 99.5, 1234, 500, 3);
    // Memberwise records take the APID from their class in short form, the low six bits of the
    // full one: 0x6C2 becomes 2 and 0x6E0 becomes 32.
    EXPECT_EQ(a.apid(), 2);
    EXPECT_EQ(a.packetGenerationTimeSeconds(), 1234u); // the real-number time is not used
    EXPECT_DOUBLE_EQ(a.packetGenerationTime(), 1234.5);
    EXPECT_EQ(a.sclkString(), "1/1234.000");
    EXPECT_EQ(a.description(), "QOR HK Packet length: 41  sequence count: 7");
    EXPECT_EQ(QorMroPacket(id, CCSDSSequenceFlag::unsegmented, 0, 0, {}, std::nullopt, 0, 0, 0).apid(), 32);

    // A copy keeps the uuid, which is needed here because a fresh uuid alone would make the
    // records unequal and hide the effect of the setters.
    QorHkPacket b = a;
    b.setData({});
    b.setBlockError(true);
    EXPECT_TRUE(a == b); // neither data nor blockError count
    b.setIllegalLength(true);
    EXPECT_FALSE(a == b);
    // Resets the copy, so that the error block id is the sole difference in the next comparison.
    b = a;
    b.setErrorBlockId(4);
    EXPECT_FALSE(a == b);

    const QorScience2Packet frames(id, CCSDSSequenceFlag::unsegmented, 0, 0, {}, std::nullopt, 0, 0, 0);
    EXPECT_EQ(frames.numberOfFrames(), 0);
}

TEST(QORPacket, ScienceKindsAreNeutralEventPackets) {
    // The nine field bytes are six of secondary header and three of data, which gives the
    // dataLength of 3 below.
    const QorSci2HkPacket packet(withField(0x6D0, {0, 0, 0, 0, 0, 0, 9, 9, 9}));
    const Packet& any = packet;
    // The cast goes through the Packet base, as generic code would do it, and shows that a QOR
    // science packet can be handled as an EventPacket even though it carries no event details.
    const auto* event = dynamic_cast<const EventPacket*>(&any);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->instrumentType(), InstrumentType::qor);
    EXPECT_EQ(event->eventNumber(), 0);
    EXPECT_EQ(event->dataLength(), 3);
    EXPECT_TRUE(event->eventData().empty());
    EXPECT_EQ(event->eventKey(), (EventKey{0, 0}));
    EXPECT_FALSE(event->expectedEventDataLength());
    EXPECT_FALSE(event->expectedFragmentCount());
    EXPECT_EQ(event->eventIdentifier(), 0u);
    EXPECT_TRUE(packet.isScience());
}

TEST(QORPacket, TypesOfAPIDsAndFactories) {
    struct Case { int64_t apid; QORPacketType type; };
    // packetType expects the full APID. The short form 63 is undefined, although 0x6FF has the
    // same low six bits.
    for (auto c : {Case{0x6C2, QORPacketType::hk}, Case{0x6E0, QORPacketType::mro}, Case{0x6DD, QORPacketType::hkhist},
                   Case{0x6C0, QORPacketType::zeroLength}, Case{0x6C3, QORPacketType::undefined},
                   Case{63, QORPacketType::undefined}}) {
        EXPECT_EQ(QORPacket::packetType(c.apid), c.type) << c.apid;
    }
    // The prefix is the APID without its low six bits: 0x6C0 is 1728, and 1728 / 64 is 27, which
    // holds for the whole block of 64 APIDs.
    for (int64_t apid = 0x6C0; apid <= 0x6FF; ++apid) EXPECT_EQ(QORPacket::apidPrefix(apid), 27);
    EXPECT_EQ(QORPacket::instrumentCode(0x6C2), 27);

    const Support::UUID id;
    // The argument types choose the overload: a uint32_t and a uint16_t give seconds and
    // thousandths, while a single double gives a real-number time.
    auto hk = QORPacket::packet(0x6C2, id, CCSDSSequenceFlag::firstSegment, 5, 6, {1}, uint32_t{10}, uint16_t{20}, 7);
    ASSERT_TRUE(dynamic_cast<QorHkPacket*>(hk.get()));
    EXPECT_EQ(hk->apid(), 2);
    EXPECT_EQ(hk->uuid(), id);
    EXPECT_EQ(hk->packetGenerationTimeSubSeconds(), 20);
    EXPECT_EQ(hk->packetCount(), 7);
    auto timed = QORPacket::packet(0x6E0, id, CCSDSSequenceFlag::firstSegment, 5, 6, {1}, 12.5, 7);
    EXPECT_EQ(timed->packetType(), QORPacketType::mro);
    // QOR records ignore the real-number time, so this overload leaves the seconds at 0 instead of
    // 12.
    EXPECT_EQ(timed->packetGenerationTimeSeconds(), 0u);

    // These APIDs are recognised but have no packet class, so they fail differently from undefined
    // ones. The message shows the APID in decimal, 0x6DD as 1757.
    for (int64_t apid : {0x6CD, 0x6CE, 0x6CF, 0x6DD}) {
        const auto error = errorOf([&] { QORPacket::packet(apid, id, CCSDSSequenceFlag::unsegmented, 0, 0, {}, 0.0, 0); });
        EXPECT_EQ(error.errorCase(), ShardmillError::Case::unknownError);
        EXPECT_EQ(error.text(), "Valid " + std::to_string(apid) + ", but packet has not been implemented in FSW");
    }
    // 0x6C0 has a packet type of its own, zeroLength, yet the factory refuses it in the same way
    // as an unknown or negative APID.
    for (int64_t apid : {0x6C0, 0x6C3, -1}) {
        const auto error = errorOf([&] { QORPacket::packet(apid, id, CCSDSSequenceFlag::unsegmented, 0, 0, {}, 0.0, 0); });
        EXPECT_EQ(error.errorCase(), ShardmillError::Case::undefinedPacketAPID);
        EXPECT_EQ(error.text(), std::to_string(apid));
    }
}
