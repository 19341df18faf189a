#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketHandler/catalogs/CatalogData.hpp"
#include "StorePackets.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace PacketHandler;
using Shardmill::TavoSciDataType;
using W = WaveformType;

namespace {

PacketDecoder::TavoCatalogContent content(std::set<TavoSciDataType> channels) {
    PacketDecoder::TavoCatalogContent c;
    c.uuid = Support::UUID();
    c.aid = 77;
    c.processedChannels = std::move(channels);
    c.fswVersion = Shardmill::TavoFSW::version9;
    c.firstEventSeconds = 100;
    c.firstEventTicks = 50000;
    c.lastEventSeconds = 200;
    c.lastEventSubseconds = 25000;
    c.eventsPerCategory = {{0, 4}, {12, 1}};
    c.numberOfEvents = 5;
    c.numberOfNoiseEvents = 1;
    c.numberOfProcessedEvents = 4;
    c.packetIDs = {Support::UUID(), Support::UUID()};
    Shardmill::TavoProcessedEventContent event;
    event.id = Support::UUID();
    event.fullEvent = true;
    event.eventNumber = 3;
    c.events = {event, event};
    c.events[1].id = Support::UUID();
    return c;
}

} // namespace

TEST(CatalogParameter, RawThirteenNamesNoParameter) {
    EXPECT_FALSE(Support::fromRaw<CatalogParameter>(int64_t(13)));
    EXPECT_EQ(Support::fromRaw<CatalogParameter>(int64_t(12)), CatalogParameter::minTofPretriggerBlocks);
    EXPECT_EQ(Support::fromRaw<CatalogParameter>(int64_t(14)), CatalogParameter::minTofPosttriggerBlocks);
    EXPECT_EQ(Support::fromRaw<CatalogParameter>(int64_t(33)), CatalogParameter::outOfOrderEventSubseconds);
    EXPECT_FALSE(Support::fromRaw<CatalogParameter>(int64_t(34)));
    EXPECT_EQ(Support::text(CatalogParameter::firstEventTicks), "First Event Subseconds");
    EXPECT_THROW(Support::JSONDecoder().decode<CatalogParameter>("13"), Support::DecodingError);
}

TEST(CatalogData, FromContent) {
    const CatalogData catalog(content({TavoSciDataType::header, TavoSciDataType::midGainWaveform,
                                       TavoSciDataType::targetWaveform}));
    EXPECT_EQ(catalog.instrument(), Shardmill::InstrumentType::tavo);
    EXPECT_EQ(catalog.parameters().size(), 33u);
    EXPECT_EQ(catalog.parameters().at(CatalogParameter::processedChannels), 1 + 4 + 32);
    EXPECT_EQ(catalog.parameters().at(CatalogParameter::fswVersion), 9);
    EXPECT_EQ(catalog.aid(), 77);
    EXPECT_DOUBLE_EQ(*catalog.firstEventTime(), 101.0);
    EXPECT_DOUBLE_EQ(*catalog.lastEventTime(), 200.5);
    EXPECT_EQ(catalog.tofWaveformType(), W::midGainWaveform);
    EXPECT_EQ(catalog.processedWaveformTypes(), (std::set<W>{W::midGainWaveform, W::targetWaveform}));
    ASSERT_EQ(catalog.events().size(), 2u);
    EXPECT_EQ(catalog.events()[0].processedTofWaveform(), W::midGainWaveform);
    EXPECT_EQ(catalog.processedEvent(catalog.events()[1].id()), &catalog.events()[1]);
    EXPECT_FALSE(catalog.processedEvent(std::nullopt));
    EXPECT_FALSE(catalog.processedEvent(Support::UUID()));

    const CatalogData none(content({}));
    EXPECT_EQ(none.parameters().at(CatalogParameter::processedChannels), 0);
    EXPECT_EQ(none.tofWaveformType(), W::undefined);
    EXPECT_EQ(none.events()[0].integerValue(ProcessedEventParameter::processedTofWaveform), 0);
}

TEST(CatalogData, TimeOfFlightChannelIsTheFirstOfHighMidLow) {
    const std::pair<int64_t, W> cases[] = {
        {2 + 4 + 8, W::highGainWaveform}, {4 + 8, W::midGainWaveform}, {8 + 2, W::highGainWaveform},
        {8 + 16, W::lowGainWaveform}, {16 + 32 + 64, W::undefined}, {0, W::undefined}, {-2, W::undefined}};
    for (const auto& [mask, type] : cases) EXPECT_EQ(CatalogData::tofWaveformType(mask), type) << mask;
    const CatalogData catalog(content({TavoSciDataType::lowGainWaveform, TavoSciDataType::highGainWaveform}));
    EXPECT_EQ(catalog.events()[1].processedTofWaveform(), W::highGainWaveform);
}

TEST(CatalogData, DerivedValuesNeedTheirParameters) {
    const CatalogData catalog(Shardmill::InstrumentType::tavo, Support::UUID(),
                              {{CatalogParameter::firstEventSeconds, 100}}, {}, 0, 0, 0, {}, {});
    EXPECT_FALSE(catalog.firstEventTime());
    EXPECT_FALSE(catalog.aid());
    EXPECT_FALSE(catalog.processedWaveformTypes());
    EXPECT_EQ(catalog.tofWaveformType(), W::undefined);
    EXPECT_TRUE(catalog.isEmpty());
}

TEST(CatalogData, StoredFormRoundTripsAndIsReproducible) {
    const CatalogData catalog(content({TavoSciDataType::highGainWaveform}));
    const auto text = Support::JSONEncoder().encode(catalog);
    EXPECT_EQ(Support::JSONEncoder().encode(CatalogData(catalog)), text);
    const auto json = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"instrument", "uuid", "parameters", "events", "numberOfEvents",
                                              "numberOfNoiseEvents", "numberOfProcessedEvents", "eventsPerCategory",
                                              "packetIDs"}));
    EXPECT_EQ(json["parameters"].size(), 66u);
    EXPECT_EQ(json["parameters"][0], 0);
    EXPECT_EQ(json["parameters"][1], 77);
    EXPECT_EQ(json["eventsPerCategory"].dump(), R"({"0":4,"12":1})");

    const auto back = Support::JSONDecoder().decode<CatalogData>(text);
    EXPECT_EQ(back, catalog);
    EXPECT_EQ(back.parameters(), catalog.parameters());
    EXPECT_EQ(back.eventsPerCategory(), catalog.eventsPerCategory());
    EXPECT_EQ(back.packetIDs(), catalog.packetIDs());
    EXPECT_EQ(back.numberOfNoiseEvents(), 1);
    ASSERT_EQ(back.events().size(), 2u);
    EXPECT_EQ(back.events()[1].id(), catalog.events()[1].id());
    EXPECT_EQ(back.events()[1].parameters().size(), catalog.events()[1].parameters().size());

    // Pairs in another order read the same; raw 13, an odd list or a missing key fail.
    auto reordered = json;
    reordered["parameters"] = nlohmann::ordered_json::array({23, 100, 24, 50000});
    EXPECT_DOUBLE_EQ(*Support::JSONDecoder().decode<CatalogData>(reordered.dump()).firstEventTime(), 101.0);
    auto thirteen = json;
    thirteen["parameters"] = nlohmann::ordered_json::array({13, 1});
    EXPECT_THROW(Support::JSONDecoder().decode<CatalogData>(thirteen.dump()), Support::DecodingError);
    auto odd = json;
    odd["parameters"] = nlohmann::ordered_json::array({12});
    EXPECT_THROW(Support::JSONDecoder().decode<CatalogData>(odd.dump()), Support::DecodingError);
    for (const auto& key : keys) {
        auto missing = json;
        missing.erase(key);
        EXPECT_THROW(Support::JSONDecoder().decode<CatalogData>(missing.dump()), Support::DecodingError) << key;
    }
}

TEST(CatalogData, EqualityAndLookupAcrossCatalogs) {
    const auto a = std::make_shared<CatalogData>(content({}));
    const CatalogData sameID(a->instrument(), a->uuid(), {}, {}, 0, 0, 0, {}, {});
    EXPECT_EQ(*a, sameID);
    const auto b = std::make_shared<CatalogData>(content({}));
    EXPECT_FALSE(*a == *b);
    const auto wanted = b->events()[1].id();
    EXPECT_EQ(CatalogData::processedEvent(wanted, {a, b}), &b->events()[1]);
    EXPECT_FALSE(CatalogData::processedEvent(Support::UUID(), {a, b}));
}

TEST(CatalogData, CatalogsFromPacketsWithoutCatalogPackets) {
    const std::vector<Shardmill::PacketPointer> packets{StorePackets::tavo(Shardmill::TavoPacketType::hw)};
    EXPECT_TRUE(CatalogData::catalogs(packets, Shardmill::InstrumentType::tavo, Shardmill::TavoFSW::version9).empty());
    EXPECT_THROW(CatalogData::catalogs(packets, Shardmill::InstrumentType::tavo, Shardmill::RumaFSW::version9),
                 PacketDecoder::PacketDecoderError);
}

TEST(CatalogData, CatalogsFromAFileSkipTheMetadataBlockOfAnAccountabilityProduct) {
    TelemetryWriter::TemporaryDirectory directory;
    const auto spec = TelemetryWriter::tavoPacketSpec(0x585, std::vector<uint8_t>(12, 1));
    const auto packet = TelemetryWriter::tavoPacket(spec);
    TelemetryWriter::TelemetryFile telemetry;
    telemetry.packet(packet).packet(packet);
    const auto adp = directory / "catalog.adp";
    TelemetryWriter::writeFile(adp, TelemetryWriter::adpFile(TelemetryWriter::adpMetadataLine(), telemetry.contents()));
    const auto packets = CatalogData::catalogPackets(adp, Shardmill::InstrumentType::tavo, false, true, true, {});
    EXPECT_EQ(packets.size(), 2u);
    EXPECT_TRUE(CatalogData::catalogs(adp, Shardmill::InstrumentType::tavo, Shardmill::TavoFSW::version9, false, true,
                                      true, {})
                    .empty());

    const auto noLineFeed = directory / "broken.adp";
    TelemetryWriter::writeFile(noLineFeed, std::vector<uint8_t>(40, 'x'));
    EXPECT_THROW(CatalogData::catalogPackets(noLineFeed, Shardmill::InstrumentType::tavo, false, false, true, {}),
                 Shardmill::ShardmillError);
}
