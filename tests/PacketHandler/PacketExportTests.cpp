/*
 * Checks the JSON exports against texts written out by hand or made by a second route. Packets are
 * written one after another without a separator, and those that can't be encoded are left out and
 * counted. Events form one array whose elements must match the instrument and share one concrete
 * type; it can be made in one call or streamed through ScienceEventsWriter, and both have to give
 * the same text.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <stdexcept>

#include "PacketHandler/exports/PacketExport.hpp"
#include "PacketHandler/exports/ScienceEventsWriter.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/extraction/Extractor.hpp"
#include "Shardmill/tavo/TAVOPacket.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "TelemetryWriter/TavoEventWriter.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

using namespace PacketHandler;
using Shardmill::InstrumentType;

namespace {

// Writes the packet as bytes and decodes it again, so the export sees a record made from
// telemetry; only the sequence count differs between two calls.
std::shared_ptr<Shardmill::Packet> statusPacket(uint16_t sequence) {
    auto spec = TelemetryWriter::tavoPacketSpec(0x580, {1, 2, 3, 4});
    spec.sequenceCount = sequence;
    return std::make_shared<Shardmill::TavoStatusPacket>(*Shardmill::CCSDS::fromBytes(TelemetryWriter::tavoPacket(spec)));
}

// Event content with a single key, short enough to spell out the expected JSON by hand.
struct FakeContent : Shardmill::InstrumentEventContent {
    FakeContent(InstrumentType instrument, int number) : instrument(instrument), number(number) {}
    InstrumentType instrumentType() const override { return instrument; }
    void encode(Support::Encoder& encoder) const override {
        auto c = encoder.keyedContainer();
        c.encode("eventNumber", number);
    }
    InstrumentType instrument;
    int number;
};
// Differs from FakeContent in its dynamic type alone. As a derived class it would pass a
// dynamic_cast to FakeContent, so refusing it takes a comparison of exact types.
struct OtherContent : FakeContent {
    using FakeContent::FakeContent;
};

// A packet record whose keyed form cannot be written.
struct UnencodablePacket final : Shardmill::TAVOPacket {
    UnencodablePacket() : TAVOPacket(Shardmill::TavoPacketType::status) {}
    std::unique_ptr<Shardmill::Packet> clone() const override { return std::make_unique<UnencodablePacket>(*this); }
    std::string_view typeName() const override { return "UnencodablePacket"; }
    void encode(Support::Encoder&) const override { throw std::runtime_error("cannot encode"); }
};

} // namespace

TEST(PacketExport, PacketsAreJSONTextsBackToBack) {
    const std::vector<std::shared_ptr<Shardmill::Packet>> packets{statusPacket(1), statusPacket(2)};
    const auto text = packetsJSON(packets);
    const auto first = *packets[0]->jsonString(), second = *packets[1]->jsonString();
    EXPECT_EQ(text, first + second);
    EXPECT_EQ(nlohmann::json::parse(first)["sequenceCount"], 1);
    EXPECT_EQ(packetsJSON({}), "");
}

TEST(PacketExport, PacketsThatCannotBeEncodedAreCountedNotHidden) {
    const std::vector<std::shared_ptr<Shardmill::Packet>> packets{statusPacket(1), std::make_shared<UnencodablePacket>(),
                                                                  statusPacket(2), std::make_shared<UnencodablePacket>()};
    // Starts at a value no count can have: the 2 below must have been set by the call, as adding
    // two to -1 would give 1.
    int64_t leftOut = -1;
    // The file keeps its form: the other packets' texts back to back.
    EXPECT_EQ(packetsJSON(packets, leftOut), *packets[0]->jsonString() + *packets[2]->jsonString());
    EXPECT_EQ(leftOut, 2);
    std::string text;
    // A failed packet must leave the text as it was, since a fragment would spoil the texts around
    // it.
    EXPECT_FALSE(appendPacketJSON(text, *packets[1]));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(appendPacketJSON(text, *packets[0]));
    EXPECT_FALSE(packetsLeftOutText(0));
    EXPECT_EQ(packetsLeftOutText(1), "1 packet could not be encoded and is missing from the packet export");
    EXPECT_EQ(packetsLeftOutText(2), "2 packets could not be encoded and are missing from the packet export");
}

TEST(PacketExport, ScienceEventsAreOneArrayOfOneRecordKind) {
    const std::vector<Shardmill::InstrumentEventContentPointer> events{
        std::make_shared<FakeContent>(InstrumentType::tavo, 1), std::make_shared<FakeContent>(InstrumentType::tavo, 2)};
    EXPECT_EQ(scienceEventsJSON(events, InstrumentType::tavo), R"([{"eventNumber":1},{"eventNumber":2}])");
    // An instrument without event records gives no value, even though the events passed in are
    // Tavo ones. An instrument that has records but doesn't match the events gives an exception
    // instead.
    EXPECT_FALSE(scienceEventsJSON(events, InstrumentType::qor));
    EXPECT_THROW(scienceEventsJSON(events, InstrumentType::ruma), ExportError);
    auto mixed = events;
    mixed.push_back(std::make_shared<OtherContent>(InstrumentType::tavo, 3));
    try {
        scienceEventsJSON(mixed, InstrumentType::tavo);
        FAIL();
    } catch (const ExportError& error) {
        EXPECT_STREQ(error.what(), "Undefined event DTO");
    }
}

TEST(PacketExport, TheStreamingWriterWritesTheSameArray) {
    std::ostringstream empty;
    // finish() without a single add still has to write a complete, empty array.
    ScienceEventsWriter none(empty, InstrumentType::ruma);
    none.finish();
    EXPECT_EQ(empty.str(), "[]");

    std::ostringstream out;
    ScienceEventsWriter writer(out, InstrumentType::ruma);
    writer.add(FakeContent(InstrumentType::ruma, 7));
    writer.add(FakeContent(InstrumentType::ruma, 8));
    // Both refusals come in the middle of the stream. They must write nothing, not even a comma,
    // or the text closed by finish() and the count of 2 would be wrong.
    EXPECT_THROW(writer.add(OtherContent(InstrumentType::ruma, 9)), ExportError);
    EXPECT_THROW(writer.add(FakeContent(InstrumentType::tavo, 9)), ExportError);
    writer.finish();
    EXPECT_EQ(writer.count(), 2u);
    EXPECT_EQ(out.str(), R"([{"eventNumber":7},{"eventNumber":8}])");

    std::ostringstream qor;
    ScienceEventsWriter withoutRecords(qor, InstrumentType::qor);
    EXPECT_FALSE(withoutRecords.hasRecords());
    // The instrument matches here; the call fails because QOR has no records, a case in which
    // scienceEventsJSON returns no value instead.
    EXPECT_THROW(withoutRecords.add(FakeContent(InstrumentType::qor, 1)), ExportError);
}

TEST(PacketExport, StreamedEventsMatchTheWholeArrayEncoding) {
    // Two decoded Tavo events, encoded record by record and as one list.
    TelemetryWriter::TelemetryFile file;
    for (int64_t number : {1, 2}) {
        TelemetryWriter::TavoEventSpec spec;
        spec.coding = TelemetryWriter::WaveformCoding::rice;
        spec.header = TelemetryWriter::EventHeaderWriter::withBlocks(1, 1, 1, 1, number);
        spec.channels = TelemetryWriter::tavoTestChannels(spec.header, uint32_t(number));
        for (const auto& packet : TelemetryWriter::tavoEventPackets(spec)) file.packet(packet);
    }
    TelemetryWriter::TemporaryDirectory directory;
    Shardmill::Extractor extractor(InstrumentType::tavo);
    const auto events = extractor.extract(file.write(directory / "events.tlm"), 0, {}, false, false, false).get().events;
    ASSERT_EQ(events.size(), 2u);

    // The reference encoding hands all events to the encoder as one list, so brackets and commas
    // come from JSONEncoder itself. It only points at the vector, which outlives it in this test.
    struct List {
        const std::vector<Shardmill::InstrumentEventContentPointer>* events;
        void encode(Support::Encoder& encoder) const {
            auto list = encoder.unkeyedContainer();
            for (const auto& event : *events) list.encode(*event);
        }
    };
    EXPECT_EQ(scienceEventsJSON(events, InstrumentType::tavo), Support::JSONEncoder().encode(List{&events}));
}
