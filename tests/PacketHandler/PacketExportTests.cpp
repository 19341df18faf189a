#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PacketHandler/PacketExport.hpp"
#include "Shardmill/CCSDS.hpp"
#include "Shardmill/TavoStatusPacket.hpp"
#include "Support/Coding.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"

using namespace PacketHandler;
using Shardmill::InstrumentType;

namespace {

std::shared_ptr<Shardmill::Packet> statusPacket(uint16_t sequence) {
    auto spec = TelemetryWriter::tavoPacketSpec(0x580, {1, 2, 3, 4});
    spec.sequenceCount = sequence;
    return std::make_shared<Shardmill::TavoStatusPacket>(*Shardmill::CCSDS::fromBytes(TelemetryWriter::tavoPacket(spec)));
}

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
struct OtherContent : FakeContent {
    using FakeContent::FakeContent;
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

TEST(PacketExport, ScienceEventsAreOneArrayOfOneRecordKind) {
    const std::vector<Shardmill::InstrumentEventContentPointer> events{
        std::make_shared<FakeContent>(InstrumentType::tavo, 1), std::make_shared<FakeContent>(InstrumentType::tavo, 2)};
    EXPECT_EQ(scienceEventsJSON(events, InstrumentType::tavo), R"([{"eventNumber":1},{"eventNumber":2}])");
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
