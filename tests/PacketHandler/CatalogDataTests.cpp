/*
 * Checks how CatalogData keeps a catalog as a map from CatalogParameter to numbers together with
 * its events, and what it derives from them. Instances come from decoded content, from the full
 * constructor, from stored JSON, or from packets and files through the static catalogs(). Event
 * times and waveform types are worked out from the parameters, so they are missing or undefined
 * when a parameter is absent. The packet tests reuse the chunk makers of the Tavo catalog fixture,
 * which ties their expectations to its default header values.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PacketDecoder/PacketDecoderError.hpp"
#include "PacketHandler/catalogs/CatalogData.hpp"
#include "StorePackets.hpp"
#include "../PacketDecoder/TavoCatalogFixture.hpp"
#include "TelemetryWriter/TavoPacketWriter.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace PacketHandler;
using Shardmill::TavoSciDataType;
using W = WaveformType;

namespace {

// Content with small numbers that are easy to follow into the tests. The counts do not depend on
// the events list: 5 events are announced but two are present. Each call makes new identifiers, so
// two contents give two different catalogs.
PacketDecoder::TavoCatalogContent content(std::set<TavoSciDataType> channels) {
    PacketDecoder::TavoCatalogContent c;
    c.uuid = Support::UUID();
    c.aid = 77;
    c.processedChannels = std::move(channels);
    c.fswVersion = Shardmill::TavoFSW::version9;
    c.firstEventSeconds = 100;
    // A tick is 20 µs, so 50000 ticks add 1 s to the 100 s, and below 25000 ticks add 0.5 s to the
    // 200 s. The tests expect 101.0 and 200.5.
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
    // Both entries start as copies. The second then gets its own identifier, so a lookup can tell
    // them apart.
    c.events = {event, event};
    c.events[1].id = Support::UUID();
    return c;
}

} // namespace

TEST(CatalogParameter, RawThirteenNamesNoParameter) {
    // The raw values run from 0 to 33 with a hole at 13, which leaves 33 parameters. Stored
    // catalogs hold these numbers, so closing the hole would change the meaning of 14 and above.
    EXPECT_FALSE(Support::fromRaw<CatalogParameter>(int64_t(13)));
    EXPECT_EQ(Support::fromRaw<CatalogParameter>(int64_t(12)), CatalogParameter::minTofPretriggerBlocks);
    EXPECT_EQ(Support::fromRaw<CatalogParameter>(int64_t(14)), CatalogParameter::minTofPosttriggerBlocks);
    EXPECT_EQ(Support::fromRaw<CatalogParameter>(int64_t(33)), CatalogParameter::outOfOrderEventSubseconds);
    EXPECT_FALSE(Support::fromRaw<CatalogParameter>(int64_t(34)));
    EXPECT_EQ(Support::text(CatalogParameter::firstEventTicks), "First Event Subseconds");
    // Decoding refuses the hole with an error instead of giving an empty value.
    EXPECT_THROW(Support::JSONDecoder().decode<CatalogParameter>("13"), Support::DecodingError);
}

TEST(CatalogData, FromContent) {
    const CatalogData catalog(content({TavoSciDataType::header, TavoSciDataType::midGainWaveform,
                                       TavoSciDataType::targetWaveform}));
    EXPECT_EQ(catalog.instrument(), Shardmill::InstrumentType::tavo);
    EXPECT_EQ(catalog.parameters().size(), 33u);
    // Each channel type sets its own bit: header 1, mid gain 4, target 32, together 37.
    EXPECT_EQ(catalog.parameters().at(CatalogParameter::processedChannels), 1 + 4 + 32);
    EXPECT_EQ(catalog.parameters().at(CatalogParameter::fswVersion), 9);
    EXPECT_EQ(catalog.aid(), 77);
    EXPECT_DOUBLE_EQ(*catalog.firstEventTime(), 101.0);
    EXPECT_DOUBLE_EQ(*catalog.lastEventTime(), 200.5);
    EXPECT_EQ(catalog.tofWaveformType(), W::midGainWaveform);
    // The header type has a bit in the mask but is no waveform, so the set leaves it out.
    EXPECT_EQ(catalog.processedWaveformTypes(), (std::set<W>{W::midGainWaveform, W::targetWaveform}));
    ASSERT_EQ(catalog.events().size(), 2u);
    EXPECT_EQ(catalog.events()[0].processedTofWaveform(), W::midGainWaveform);
    // The lookup returns a pointer into the catalog's own events, so it is good only as long as
    // the catalog lives. No identifier or an unknown one gives null.
    EXPECT_EQ(catalog.processedEvent(catalog.events()[1].id()), &catalog.events()[1]);
    EXPECT_FALSE(catalog.processedEvent(std::nullopt));
    EXPECT_FALSE(catalog.processedEvent(Support::UUID()));

    // Without channels the mask is stored as 0 rather than left out, and the events carry the
    // undefined type as 0.
    const CatalogData none(content({}));
    EXPECT_EQ(none.parameters().at(CatalogParameter::processedChannels), 0);
    EXPECT_EQ(none.tofWaveformType(), W::undefined);
    EXPECT_EQ(none.events()[0].integerValue(ProcessedEventParameter::processedTofWaveform), 0);
}

TEST(CatalogData, TimeOfFlightChannelIsTheFirstOfHighMidLow) {
    // Bit 2 (high) is preferred to 4 (mid), and 4 to 8 (low); the bits 16, 32 and 64 give no
    // time-of-flight channel. In two's complement -2 has the bits 2, 4 and 8 set, so a negative
    // mask must be ruled out before the bits are tested.
    const std::pair<int64_t, W> cases[] = {
        {2 + 4 + 8, W::highGainWaveform}, {4 + 8, W::midGainWaveform}, {8 + 2, W::highGainWaveform},
        {8 + 16, W::lowGainWaveform}, {16 + 32 + 64, W::undefined}, {0, W::undefined}, {-2, W::undefined}};
    for (const auto& [mask, type] : cases) EXPECT_EQ(CatalogData::tofWaveformType(mask), type) << mask;
    const CatalogData catalog(content({TavoSciDataType::lowGainWaveform, TavoSciDataType::highGainWaveform}));
    EXPECT_EQ(catalog.events()[1].processedTofWaveform(), W::highGainWaveform);
}

TEST(CatalogData, DerivedValuesNeedTheirParameters) {
    // Only the seconds are given. The first event time also needs the ticks, so it is missing
    // rather than 100.0, and the AID and the waveform types have no parameter to come from.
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
    // ordered_json keeps the keys as they were written. Plain json would sort them and hide a
    // changed order.
    const auto json = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"instrument", "uuid", "parameters", "events", "numberOfEvents",
                                              "numberOfNoiseEvents", "numberOfProcessedEvents", "eventsPerCategory",
                                              "packetIDs"}));
    // Parameters are stored as one flat list, raw value and number in turn: 33 pairs make 66
    // entries. The first pair is 0 and 77, the AID.
    EXPECT_EQ(json["parameters"].size(), 66u);
    EXPECT_EQ(json["parameters"][0], 0);
    EXPECT_EQ(json["parameters"][1], 77);
    EXPECT_EQ(json["eventsPerCategory"].dump(), R"({"0":4,"12":1})");

    const auto back = Support::JSONDecoder().decode<CatalogData>(text);
    EXPECT_EQ(back, catalog);
    // Equality does not look at these members, as EqualityAndLookupAcrossCatalogs shows, so they
    // are compared one by one.
    EXPECT_EQ(back.parameters(), catalog.parameters());
    EXPECT_EQ(back.eventsPerCategory(), catalog.eventsPerCategory());
    EXPECT_EQ(back.packetIDs(), catalog.packetIDs());
    EXPECT_EQ(back.numberOfNoiseEvents(), 1);
    ASSERT_EQ(back.events().size(), 2u);
    EXPECT_EQ(back.events()[1].id(), catalog.events()[1].id());
    EXPECT_EQ(back.events()[1].parameters().size(), catalog.events()[1].parameters().size());

    // Pairs in another order read the same; raw 13, an odd list or a missing key fail.
    auto reordered = json;
    // Raw 23 and 24 are the seconds and ticks of the first event. These two pairs are enough for
    // its time: 100 s + 50000 x 20 µs = 101.0 s.
    reordered["parameters"] = nlohmann::ordered_json::array({23, 100, 24, 50000});
    EXPECT_DOUBLE_EQ(*Support::JSONDecoder().decode<CatalogData>(reordered.dump()).firstEventTime(), 101.0);
    auto thirteen = json;
    thirteen["parameters"] = nlohmann::ordered_json::array({13, 1});
    EXPECT_THROW(Support::JSONDecoder().decode<CatalogData>(thirteen.dump()), Support::DecodingError);
    auto odd = json;
    odd["parameters"] = nlohmann::ordered_json::array({12});
    EXPECT_THROW(Support::JSONDecoder().decode<CatalogData>(odd.dump()), Support::DecodingError);
    // Each key is removed from a fresh copy, so exactly one is missing at a time and none of them
    // turns out to be optional.
    for (const auto& key : keys) {
        auto missing = json;
        missing.erase(key);
        EXPECT_THROW(Support::JSONDecoder().decode<CatalogData>(missing.dump()), Support::DecodingError) << key;
    }
}

TEST(CatalogData, EqualityAndLookupAcrossCatalogs) {
    const auto a = std::make_shared<CatalogData>(content({}));
    // Shares only the instrument and the identifier with a, the rest being empty or 0, and still
    // equals it.
    const CatalogData sameID(a->instrument(), a->uuid(), {}, {}, 0, 0, 0, {}, {});
    EXPECT_EQ(*a, sameID);
    const auto b = std::make_shared<CatalogData>(content({}));
    EXPECT_FALSE(*a == *b);
    // The wanted event is in the second catalog, so the search has to go on after a. The pointer
    // found leads into b itself, not into a copy.
    const auto wanted = b->events()[1].id();
    EXPECT_EQ(CatalogData::processedEvent(wanted, {a, b}), &b->events()[1]);
    EXPECT_FALSE(CatalogData::processedEvent(Support::UUID(), {a, b}));
}

TEST(CatalogData, CatalogsFromPacketsWithoutCatalogPackets) {
    const std::vector<Shardmill::PacketPointer> packets{StorePackets::tavo(Shardmill::TavoPacketType::hw)};
    EXPECT_TRUE(CatalogData::catalogs(packets, Shardmill::InstrumentType::tavo, Shardmill::TavoFSW::version9).empty());
    // The software version must belong to the instrument. The mismatch throws even though there is
    // no catalog packet to decode.
    EXPECT_THROW(CatalogData::catalogs(packets, Shardmill::InstrumentType::tavo, Shardmill::RumaFSW::version9),
                 PacketDecoder::PacketDecoderError);
}

TEST(CatalogData, CatalogsFromAFileSkipTheMetadataBlockOfAnAccountabilityProduct) {
    TelemetryWriter::TemporaryDirectory directory;
    // Bodies of twelve equal bytes are enough for catalogPackets() to return both packets, but no
    // catalog can be built from them, so catalogs() gives an empty list without throwing.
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

    // The metadata block ends at a line feed. In 40 bytes without one its end cannot be found,
    // which is an error and not an empty result.
    const auto noLineFeed = directory / "broken.adp";
    TelemetryWriter::writeFile(noLineFeed, std::vector<uint8_t>(40, 'x'));
    EXPECT_THROW(CatalogData::catalogPackets(noLineFeed, Shardmill::InstrumentType::tavo, false, false, true, {}),
                 Shardmill::ShardmillError);
}

namespace {
// The fixture returns pointers to const, while the packet lists hold PacketPointer. The cast
// shares ownership of the same packet and copies nothing.
Shardmill::PacketPointer catalogPacket(const std::shared_ptr<const Shardmill::TavoSciCatalogPacket>& chunk) {
    return std::const_pointer_cast<Shardmill::TavoSciCatalogPacket>(chunk);
}

// A catalog of 25 events: its header chunk, then chunks of 10 (4 processed),
// 10 (all processed) and 5 (noise) records.
std::vector<Shardmill::PacketPointer> catalogOf(uint32_t aid, uint16_t firstEvent) {
    using namespace TavoCatalogTesting;
    HeaderValues values;
    values.aid = aid;
    // Event numbers run on through the chunks: with firstEvent 100 they start at 100, 110 and 120.
    // The sums are int in C++, so the casts bring them back to uint16_t.
    return {catalogPacket(headerChunk(values, 25)), catalogPacket(itemChunk(aid, 1, 25, 10, 4, firstEvent)),
            catalogPacket(itemChunk(aid, 2, 25, 10, 10, uint16_t(firstEvent + 10))),
            catalogPacket(itemChunk(aid, 3, 25, 5, 0, uint16_t(firstEvent + 20)))};
}
} // namespace

TEST(CatalogData, CatalogsFromCatalogPacketsHoldTheHeaderAndEveryEvent) {
    auto packets = catalogOf(13, 0);
    // A packet of another kind between chunks 1 and 2 must neither split the catalog nor add to
    // it.
    packets.insert(packets.begin() + 2, StorePackets::tavo(Shardmill::TavoPacketType::hw));
    const auto catalogs = CatalogData::catalogs(packets, Shardmill::InstrumentType::tavo, Shardmill::TavoFSW::version9);
    ASSERT_EQ(catalogs.size(), 1u);
    const auto& catalog = *catalogs[0];
    // catalogOf() changes only the AID, so a default HeaderValues supplies the other expected
    // values.
    const TavoCatalogTesting::HeaderValues header;
    EXPECT_EQ(catalog.parameters().size(), 33u);
    EXPECT_EQ(catalog.aid(), 13);
    EXPECT_EQ(catalog.parameters().at(CatalogParameter::blockCount), header.blockCount);
    EXPECT_EQ(catalog.parameters().at(CatalogParameter::minTofPretriggerBlocks), header.hsPreMin);
    EXPECT_EQ(catalog.parameters().at(CatalogParameter::minTofPosttriggerBlocks), header.hsPostMin);
    EXPECT_EQ(catalog.parameters().at(CatalogParameter::fpgaVersion), 0x0908);
    EXPECT_EQ(catalog.parameters().at(CatalogParameter::lastEventSubseconds), 0xE1E2);
    // The header byte 0x86 names the high and low gains (bits 2 and 8 of the mask).
    EXPECT_EQ(catalog.parameters().at(CatalogParameter::processedChannels), 2 + 8);
    EXPECT_EQ(catalog.tofWaveformType(), W::highGainWaveform);
    // 0xC1C2C3C4 s + 0xD1D2 ticks of 20 µs, as Python computes it.
    EXPECT_EQ(*catalog.firstEventTime(), 3250766789.07428);
    EXPECT_EQ(catalog.numberOfEvents(), 25);
    EXPECT_EQ(catalog.numberOfProcessedEvents(), 14);
    // The 25 records less the 14 processed ones: 6 in chunk 1 and 5 in chunk 3.
    EXPECT_EQ(catalog.numberOfNoiseEvents(), 11);
    EXPECT_EQ(catalog.eventsPerCategory().size(), 32u);
    EXPECT_EQ(catalog.eventsPerCategory().at(31), 131);
    ASSERT_EQ(catalog.events().size(), 25u);
    size_t full = 0;
    for (size_t i = 0; i < catalog.events().size(); ++i) {
        const auto& event = catalog.events()[i];
        EXPECT_EQ(event.eventNumber(), int64_t(i));
        // isFullEvent() may hold no value; comparing with true counts that as not processed.
        const bool processed = event.isFullEvent() == true;
        full += processed;
        // A processed record gives 51 parameters and a noise record only 5, so values that were
        // not sent are left out rather than stored as 0.
        EXPECT_EQ(event.parameters().size(), processed ? 51u : 5u) << i;
        if (processed) {
            EXPECT_EQ(event.processedTofWaveform(), W::highGainWaveform) << i;
        }
    }
    EXPECT_EQ(full, 14u);
}

TEST(CatalogData, ADamagedCatalogPacketFailsTheWholeExtraction) {
    auto packets = catalogOf(13, 0);
    const auto bad = catalogOf(14, 100);
    // The intact catalog 13 stays in front of the bad one. The call must throw all the same and
    // not return 13 alone.
    packets.insert(packets.end(), bad.begin(), bad.end());
    // The bad catalog's last chunk announces five records and carries two.
    packets.back() = catalogPacket(TavoCatalogTesting::shortLastChunk(14));
    // Caught by hand because the error case has to be read as well. The line after the call
    // records a failure if nothing is thrown.
    try {
        CatalogData::catalogs(packets, Shardmill::InstrumentType::tavo, Shardmill::TavoFSW::version9);
        ADD_FAILURE() << "the damaged catalog gave catalogs";
    } catch (const PacketDecoder::PacketDecoderError& error) {
        EXPECT_EQ(error.errorCase(), PacketDecoder::PacketDecoderError::Case::incompletePacket);
    }
}
