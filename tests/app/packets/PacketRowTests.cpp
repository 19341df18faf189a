// The rows of the packet viewers (DataPacket, PacketListTableRow) built from
// packets the telemetry writer made, one table of cases for both row types.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "Shardmill/tavo/TavoRecordKinds.hpp"
#include "StorePackets.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "app/packets/DataPacket.hpp"
#include "app/packets/PacketListTableRow.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"
#include "colours/Color.hpp"

using namespace Corvale;
using Shardmill::QORPacketType;
using Shardmill::RumaPacketType;
using Shardmill::TavoPacketType;

namespace {

// Dereferences the parse result directly, so `bytes` must be a packet that `fromBytes` accepts.
Shardmill::CCSDS ccsds(const std::vector<uint8_t>& bytes) { return *Shardmill::CCSDS::fromBytes(bytes); }

// A Tavo science-transfer packet of one event fragment.
Shardmill::PacketPointer tavoScience(uint32_t aid, uint16_t eventNumber, int version = 9) {
    TelemetryWriter::TavoMetadataFields fields;
    // The version decides whether the fields below show up in the row. With the default 9 the row
    // reads "High Gain TOF", "12" and "Y"; with version 2 the same fields give "N/A", "-1" and
    // "N", while AID and event number are still read.
    fields.version = version;
    fields.aid = aid;
    fields.eventNumber = eventNumber;
    fields.dataType = 0x02; // high gain
    fields.fragmentOffset = 12;
    fields.compressed = true;
    const std::vector<uint8_t> fragment(16, 0x11);
    // The fields are written to packet bytes and parsed back into a record, so the rows are
    // derived from the encoded form and not from the values set here.
    auto spec = TelemetryWriter::tavoPacketSpec(0x590, TelemetryWriter::tavoSciencePayload(fields, fragment));
    return Shardmill::TavoRecordKinds::record(TavoPacketType::sciData, ccsds(TelemetryWriter::tavoPacket(spec)));
}

// Takes the same way through encoded bytes as the Tavo packet. No compression is set, which is why
// the table expects "N" for it.
Shardmill::PacketPointer rumaScience(uint32_t aid, uint16_t eventNumber) {
    TelemetryWriter::RumaPacketSpec spec;
    spec.apid = 0x590;
    TelemetryWriter::RumaMetadataSpec metadata;
    metadata.aid = aid;
    metadata.eventNumber = eventNumber;
    metadata.dataType = 0x10; // target low gain
    metadata.fragmentOffset = 7;
    const std::vector<uint8_t> payload(16, 0x5A);
    return std::make_shared<Shardmill::RumaSciDataPacket>(
        ccsds(TelemetryWriter::rumaSciencePacket(spec, metadata, payload)));
}

// One packet and the fields expected of both row types. The packet is a factory and not a value,
// so it is built inside the test, where a failure is reported under the case's name.
struct RowCase {
    const char* name;
    std::function<Shardmill::PacketPointer()> packet;
    std::string typeText;
    // True for the Tavo and the Ruma rows of the table, false for the Qor ones.
    bool runsTavoTypeFSW;
    // Metadata does not imply an AID: the science fetch packet has metadata, yet its AID and event
    // number are -1.
    bool hasMetaData;
    int64_t aid;             // -1: none
    std::string aidText;
    int64_t eventNumber;     // -1: none
    std::string eventNumberText;
    // The position is the value modulo 16: AID 26 and event 42 both give 10, AID 1 and event 17
    // both give 1. A value of -2 leaves the colours of a case unchecked, as for the row whose AID
    // and event number fall on different positions (1 and 3).
    int colourIndex;         // cycle position of AID and event number colours; -1 clear
    TavoPacketType tavo;
    QORPacketType qor;
    RumaPacketType ruma;
    // Compared with `DataPacket` alone, as its methods supply these texts.
    std::string dataType, fragmentOffset, isCompressed;
};

// Exactly one of the three packet type fields is set in each case, the other two stay `undefined`.
// A missing fragment offset reads "-1" for Tavo and Ruma but "-" for Qor, and a Qor packet repeats
// its type text as the data type.
const RowCase rowCases[] = {
    {"Tavo health and status", [] { return StorePackets::tavo(TavoPacketType::status); }, "Health & Status", true,
     false, -1, "-", -1, "-", -1, TavoPacketType::status, QORPacketType::undefined, RumaPacketType::undefined, "-",
     "-1", "N"},
    {"Tavo science fetch", [] { return StorePackets::tavo(TavoPacketType::sciFetch); }, "Science Fetch", true, true,
     -1, "-", -1, "-", -1, TavoPacketType::sciFetch, QORPacketType::undefined, RumaPacketType::undefined, "-", "-1",
     "N"},
    {"Tavo science transfer of event 17", [] { return tavoScience(1, 17); }, "Science Transfer", true, true, 1,
     "0x00000001", 17, "17", 1, TavoPacketType::sciData, QORPacketType::undefined, RumaPacketType::undefined,
     "High Gain TOF", "12", "Y"},
    {"Tavo science of flight software 2", [] { return tavoScience(0xABCDEF01, 3, 2); }, "Science Transfer", true,
     true, 0xABCDEF01, "0xABCDEF01", 3, "3", -2, TavoPacketType::sciData, QORPacketType::undefined,
     RumaPacketType::undefined, "N/A", "-1", "N"},
    {"Ruma science transfer with AID 26", [] { return rumaScience(26, 42); }, "Science Transfer", true, true, 26,
     "0x0000001A", 42, "42", 10, TavoPacketType::undefined, QORPacketType::undefined, RumaPacketType::sciData,
     "Low Gain QT", "7", "N"},
    {"Ruma analog housekeeping", [] { return StorePackets::ruma(RumaPacketType::analogHK); }, "Analog HK", true, false,
     -1, "-", -1, "-", -1, TavoPacketType::undefined, QORPacketType::undefined, RumaPacketType::analogHK, "-", "-1",
     "N"},
    {"Qor housekeeping", [] { return StorePackets::qor(QORPacketType::hk); }, "QOR HK Packet", false, false, -1, "-",
     -1, "-", -1, TavoPacketType::undefined, QORPacketType::hk, RumaPacketType::undefined, "QOR HK Packet", "-", "N"},
    {"Qor science", [] { return StorePackets::qor(QORPacketType::science); }, "QOR SCIENCE Packet", false, false, -1,
     "-", -1, "-", -1, TavoPacketType::undefined, QORPacketType::science, RumaPacketType::undefined,
     "QOR SCIENCE Packet", "-", "N"},
};

} // namespace

// Each case builds one packet and both rows from it, then runs a single set of expectations over
// the fields they share. What one row type alone offers is checked after the loop.
TEST(PacketRows, DeriveTheSameFieldsForBothRowTypesOfEveryFamily) {
    const auto project = std::make_shared<Project>();
    for (const auto& c : rowCases) {
        SCOPED_TRACE(c.name);
        const auto packet = c.packet();
        // Ends the test on a null packet, which the row constructor below would dereference.
        ASSERT_TRUE(packet);
        const DataPacket data(packet, 3, std::nullopt, std::nullopt, project);
        const PacketListTableRow row(*packet, 3, std::nullopt, std::nullopt);
        // The casts give both list elements the same pointer type, without which the braced list
        // has no common type to loop over.
        for (const PacketRowFields* fields : {static_cast<const PacketRowFields*>(&data),
                                              static_cast<const PacketRowFields*>(&row)}) {
            EXPECT_EQ(fields->id, packet->uuid());
            EXPECT_EQ(fields->packetTypeString, c.typeText);
            EXPECT_EQ(fields->runsTavoTypeFSW, c.runsTavoTypeFSW);
            EXPECT_EQ(fields->hasMetaData, c.hasMetaData);
            // The AID is held in 64 bits, so 0xABCDEF01 stays positive (2882400001). In a signed
            // 32-bit field it would turn negative and read as having no AID.
            EXPECT_EQ(fields->hasAid, c.aid >= 0);
            EXPECT_EQ(fields->aid, c.aid);
            EXPECT_EQ(fields->aidString, c.aidText);
            EXPECT_EQ(fields->eventNumber, c.eventNumber);
            EXPECT_EQ(fields->tavoPacketType, c.tavo);
            EXPECT_EQ(fields->qorPacketType, c.qor);
            EXPECT_EQ(fields->rumaPacketType, c.ruma);
            EXPECT_EQ(fields->sequenceCountString, std::to_string(packet->sequenceCount()));
            EXPECT_EQ(fields->packetCountString, std::to_string(packet->packetCount()));
            EXPECT_EQ(fields->index, 3);
            // The value -2 matches neither branch and skips the colour check.
            if (c.colourIndex == -1) {
                EXPECT_EQ(fields->aidColor(), PacketRowFields::clearColor());
            } else if (c.colourIndex >= 0) {
                EXPECT_EQ(fields->aidColor(), Colours::Color::cycleColor(c.colourIndex).platformColor());
            }
        }
        EXPECT_EQ(row.eventNumberString, c.eventNumberText);
        if (c.colourIndex == -1) {
            EXPECT_EQ(row.eventNumberColor(), PacketRowFields::clearColor());
        }
        // The rows were made without event ID and count, and a missing count gives an empty text,
        // not "0" or "-".
        EXPECT_EQ(row.eventCountString, "");
        EXPECT_FALSE(row.eventID);
        EXPECT_EQ(data.dataTypeString(), c.dataType);
        EXPECT_EQ(data.fragmentOffsetString(), c.fragmentOffset);
        EXPECT_EQ(data.isCompressedString(), c.isCompressed);
    }
}

TEST(PacketRows, ColoursRepeatEverySixteenValues) {
    // AID 26 and event 42 sit at cycle position 10 with AID 10; event 17 at position 1 with AID 1.
    const PacketListTableRow ruma(*rumaScience(26, 42), 0, std::nullopt, std::nullopt);
    const PacketListTableRow tavo(*tavoScience(1, 17), 0, std::nullopt, std::nullopt);
    // Its AID 10 needs no reduction and so marks position 10 directly, while its event number 0
    // marks position 0.
    const PacketListTableRow ten(*tavoScience(10, 0), 0, std::nullopt, std::nullopt);
    EXPECT_EQ(ruma.aidColor(), ten.aidColor());
    EXPECT_EQ(ruma.eventNumberColor(), ten.aidColor());
    EXPECT_EQ(tavo.eventNumberColor(), tavo.aidColor());
    // Zero is a real event number: it takes the first colour of the cycle and not the clear colour
    // that stands for no number.
    EXPECT_EQ(ten.eventNumberColor(), Colours::Color(Colours::ColorCase::redOrangeCrayola).platformColor());
    EXPECT_EQ(ruma.aidColor(), Colours::Color(Colours::ColorCase::dandelionCrayola).platformColor());
    EXPECT_NE(ruma.aidColor(), tavo.aidColor());
    EXPECT_EQ(PacketRowFields::clearColor().alpha, 0);
}

TEST(PacketRows, GenerationTimeTextsAndTheDateOnFirstRead) {
    const auto project = std::make_shared<Project>();
    // 32768 / 65535 of a second after 1234 s.
    const auto packet = StorePackets::tavo(TavoPacketType::hw, {1234, 32768, 5});
    // The subseconds add 32768 / 65535 = 0.500008 s, which three decimals show as .500. The 77 is
    // the event count, the 5 in the packet's timing the sequence count.
    PacketListTableRow row(*packet, 0, Support::UUID(), 77);
    EXPECT_EQ(row.packetGenerationTimeString, "1234.500s");
    EXPECT_EQ(row.packetGenerationTimeString, fmt::format("{:.3f}s", packet->packetGenerationTime()));
    EXPECT_EQ(row.eventCountString, "77");
    EXPECT_EQ(row.sequenceCountString, "5");

    // Without a clock epoch no date results: the text is empty and the row stays.
    TimeSetup noClock(project);
    EXPECT_EQ(row.packetGenerationTimeUTC(noClock), "");

    // The generation time counts from this epoch: 1234 s are 20 min 34 s, hence 00:20:34 on day
    // 001. The same row has just returned an empty text, so a failed conversion must not be kept
    // as its result.
    project->instrumentClockEpoch.write(Support::Date::fromTimeIntervalSince1970(946684800)); // 2000-01-01
    TimeSetup clock(project);
    EXPECT_EQ(row.packetGenerationTimeUTC(clock), "2000-001/00:20:34");
    // Kept for the same format, made again for another one.
    EXPECT_EQ(row.packetGenerationTimeUTC(clock), "2000-001/00:20:34");
    // Switches from year and day of year to year, month and day; a text cached without regard to
    // the format would still be the old one.
    clock.toggleDateFormat();
    EXPECT_EQ(row.packetGenerationTimeUTC(clock), "2000-01-01T00:20:34");
}

TEST(PacketRows, DataPacketsAreTheirPacketAndOutliveTheirProject) {
    auto project = std::make_shared<Project>();
    const auto packet = StorePackets::tavo(TavoPacketType::sw);
    const DataPacket first(packet, 0, std::nullopt, std::nullopt, project);
    // Shares the packet but differs in index, event ID, count and project. It still equals `first`
    // and has the same hash, so a row's identity is its packet's.
    const DataPacket other(packet, 9, Support::UUID(), 4, nullptr);
    // Same type, index and project as `first`, but a packet of its own, and therefore unequal.
    const DataPacket another(StorePackets::tavo(TavoPacketType::sw), 0, std::nullopt, std::nullopt, project);
    EXPECT_EQ(first, other);
    EXPECT_EQ(std::hash<DataPacket>()(first), std::hash<DataPacket>()(other));
    EXPECT_NE(first, another);
    EXPECT_EQ(first.project(), project);
    // Gives up the last owner of the project. The row then returns null for it, which shows that
    // it does not keep the project alive, while its texts and its packet remain usable.
    project.reset();
    EXPECT_EQ(first.project(), nullptr);
    EXPECT_EQ(first.packetTypeString, "Software");
    EXPECT_EQ(first.packet(), packet);
}
