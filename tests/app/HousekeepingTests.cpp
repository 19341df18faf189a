/*
 * Checks how housekeeping channels are made from packet definitions and how their values are
 * extracted from packets. An extraction takes a channel's key, finds the item in the content
 * dictionary, decodes it from the matching packets and dates the result through the time set-up.
 * Small hand-made packets probe single rules, while the imported sample supplies known physical
 * values. Tests that alter definitions work on their own copies, so the shared Tavo fixtures keep
 * their content. Log lines are checked too, so the point where a capture begins or is read
 * matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stop_token>

#include <tbb/task_arena.h>

#include "Extraction/ExtractionFixtures.hpp"
#include "HousekeepingFixtures.hpp"
#include "PacketDecoder/PacketDecoderError.hpp"
#include "SampleImport.hpp"
#include "Shardmill/ruma/RumaPacketType.hpp"
#include "StorePackets.hpp"
#include "Shardmill/tavo/TavoStatusPacket.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "TavoClockSky.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/housekeeping/HKChannel.hpp"
#include "app/housekeeping/HkValue.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"
#include "spice/SpiceError.hpp"

using namespace Corvale;
using PacketDecoder::PacketItem;
using PacketDecoder::PacketItemUnit;
using Shardmill::InstrumentType;

namespace {

// Builds a 16-bit Tavo item and leaves the bit position at its default. Tests that need another
// instrument or width overwrite those fields afterwards.
PacketItem item(std::string name, std::string type, std::optional<std::string> alias = std::nullopt,
                std::optional<std::string> unit = std::nullopt) {
    PacketItem i;
    i.instrument = InstrumentType::tavo;
    i.name = std::move(name);
    i.type = std::move(type);
    i.alias = std::move(alias);
    i.unit = std::move(unit);
    i.size = 16;
    return i;
}

using HousekeepingFixtures::channel;
using HousekeepingFixtures::TavoTime;

// The function-local static runs the import on the first call and keeps it for later ones, so the
// tests share one result. The const reference keeps a test from changing the packets another one
// reads.
const SampleImport::Run& sample() {
    static const SampleImport::Run run;
    return run;
}

} // namespace

// Six items give four channels, in item order. An item is kept if its type is known and it either
// has a converter or names an ADC channel, by name or by alias.
TEST(HKChannel, MakesConverterAndAdcChannels) {
    PacketDecoder::PacketItemTypes types;
    // The last field names the converter. LIN_EU finds its one below, LOST_EU names one that is
    // not in the table, and ADC12 names none.
    types["LIN_EU"] = {"LIN_EU", 16, std::nullopt, "LIN"};
    types["LOST_EU"] = {"LOST_EU", 16, std::nullopt, "MISSING"};
    types["ADC12"] = {"ADC12", 16, std::nullopt, std::nullopt};
    PacketDecoder::PacketItemConverters converters;
    converters["LIN"] = {{}, {}, "LIN", {1.0, 2.0}};

    // The unit text "C" has to come out as the Celsius unit of the channel, and the item's own
    // description is carried over.
    auto described = item("HEATERCURR", "LIN_EU", std::nullopt, "C");
    described.itemDescription = "Heater current";
    const std::vector<PacketItem> items{
        described,
        item("PROCBDTEMP", "LOST_EU"),                    // converter missing, but an ADC channel
        item("BoardTemperature", "ADC12", "PROCADCTEMP"), // an ADC channel by its alias
        item("SPARE", "ADC12"),                           // neither
        item("UNTYPED", "NOSUCHTYPE"),
        item("PROCBDTEMP", "ADC12"), // a second item of the same name
    };
    TestLog::LogCapture log("HKChannel");
    const auto channels = HKChannel::channels(InstrumentType::tavo, items, types, converters);
    // SPARE drops out because it has neither converter nor ADC channel, UNTYPED because its type
    // is not in the table. The size is asserted first because the checks below index up to
    // channels[3].
    ASSERT_EQ(channels.size(), 4u);

    EXPECT_EQ(channels[0].key, "HEATERCURR");
    ASSERT_TRUE(channels[0].converter);
    EXPECT_EQ(channels[0].converter->name, "LIN");
    // A channel with a converter but no ADC channel has no range to take over, so it gets 0 to 1.
    EXPECT_EQ(channels[0].range, (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(channels[0].scale, 1.0);
    EXPECT_EQ(channels[0].unit, PacketItemUnit::celcius);
    EXPECT_EQ(channels[0].description, "Heater current");
    EXPECT_FALSE(channels[0].adcChannel);

    // Range and description of a channel without a converter come from the ADC channel, so they
    // are compared with the looked-up one rather than with literals.
    const auto boardTemperature = Shardmill::adcChannelNamed(InstrumentType::tavo, "PROCBDTEMP");
    EXPECT_EQ(channels[1].key, "PROCBDTEMP");
    EXPECT_FALSE(channels[1].converter);
    EXPECT_EQ(channels[1].adcChannel, boardTemperature);
    EXPECT_EQ(channels[1].range, boardTemperature->range());
    EXPECT_EQ(channels[1].description, boardTemperature->description());

    EXPECT_EQ(channels[2].key, "BoardTemperature");
    EXPECT_EQ(channels[2].adcChannel, Shardmill::adcChannelNamed(InstrumentType::tavo, "PROCADCTEMP"));
    // Two items of one name both become channels, and their ids are equal: the id cannot tell such
    // duplicates apart.
    EXPECT_EQ(channels[3].id(), channels[1].id());

    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    // The lost converter is reported although the channel is still made. Just the first line is
    // pinned, which leaves room for further messages.
    EXPECT_EQ(lines[0], "PROCBDTEMP has no conversion, although it is an ADC channel: " +
                            std::string(boardTemperature->description()));

    // Without its type an item is dropped even if it names an ADC channel, as PROCBDTEMP does
    // here.
    EXPECT_TRUE(HKChannel::channels(InstrumentType::tavo, items, {}, converters).empty());
}

TEST(HKChannel, FormatsValuesInTheirUnit) {
    // The unit decides the number of decimals: one for °C and mA, two for A and V. So 21.456
    // rounds to 21.5, and 6.04 keeps its zero as 6.0.
    EXPECT_EQ(HKChannel::valueText(21.456, PacketItemUnit::celcius), "21.5 °C");
    EXPECT_EQ(HKChannel::valueText(0.1234, PacketItemUnit::ampere), "0.12 A");
    EXPECT_EQ(HKChannel::valueText(3.14159, PacketItemUnit::volt), "3.14 V");
    EXPECT_EQ(HKChannel::valueText(6.04, PacketItemUnit::milliAmpere), "6.0 mA");
    // No text at all is returned, rather than a bare number or a lone unit, when either the unit
    // or the value is missing.
    EXPECT_FALSE(HKChannel::valueText(1.0, PacketItemUnit::none));
    EXPECT_FALSE(HKChannel::valueText(std::nullopt, PacketItemUnit::volt));
}

// Board temperature counts of the sample are 2100 + 40 sin(t / 900 s)
// rounded, through the warm segment -90 + 0.06 c - 2.5e-6 c²: 2100 counts
// give 24.975 °C, 2101 counts (from second 12 on) 25.0244975 °C. The heater
// current is 120 counts of 0.05 mA.
TEST(HkValue, ExtractsOneChannelOfTheSample) {
    const auto& d = ExtractionFixtures::tavo();
    TavoTime time;
    const auto& packets = sample().result.packets;
    TestLog::LogCapture log("HkValue");
    const auto values = HkValue::extract(channel("BOARDTEMP"), packets, InstrumentType::tavo, &time.timeSetup,
                                         d.content, d.types, d.states, d.converters);
    // The expected count is taken from the packets themselves by application identifier,
    // independently of the extraction.
    size_t statusPackets = 0;
    for (const auto& p : packets)
        statusPackets += p->apid() == 0x580;
    ASSERT_EQ(values.size(), statusPackets);
    ASSERT_GT(values.size(), 600u);
    EXPECT_NEAR(values[0].value, 24.975, 1e-9);
    // Values 11 and 12 lie on either side of a rounding step: 40 sin(11/900) is 0.49 and rounds to
    // 0, 40 sin(12/900) is 0.53 and rounds to 1. An offset of one packet would show here.
    EXPECT_NEAR(values[11].value, 24.975, 1e-9);
    EXPECT_NEAR(values[12].value, 25.0244975, 1e-9);
    for (size_t i = 1; i < values.size(); ++i)
        ASSERT_GT(values[i].generationTime, values[i - 1].generationTime);
    // The clock epoch is the reference date itself, so the date is simply the generation time in
    // seconds after it.
    EXPECT_EQ(values[0].generationDate, Support::Date(values[0].generationTime));
    // No SPICE set-up is loaded in this project, so there is no ephemeris time.
    EXPECT_FALSE(values[0].generationET);
    // 2451910.5 is the Julian date of 2001-01-01T00:00, the clock epoch; dividing by 86400 turns
    // seconds into days.
    EXPECT_NEAR(values[0].generationJD, 2451910.5 + values[0].generationTime / 86400.0, 1e-6);
    // Read before the next extraction, which would add lines of its own behind this one.
    EXPECT_EQ(log.lines().back(), "channel BOARDTEMP: " + std::to_string(values.size()) + " values");

    // Two channels from one pass: each value carries its packet's uuid.
    const auto both =
        HkValue::extract(std::vector{channel("BOARDTEMP"), channel("HEATERCURR")}, packets, InstrumentType::tavo,
                         &time.timeSetup, d.content, d.types, d.states, d.converters);
    ASSERT_EQ(both[1].size(), values.size());
    // Index i means the same packet in both lists, so values of different channels can be paired
    // by position as well as by id.
    for (size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(both[0][i].id, values[i].id);
        ASSERT_EQ(both[1][i].id, values[i].id);
        ASSERT_EQ(both[0][i].value, values[i].value);
    }
    EXPECT_NEAR(both[1][0].value, 6.0, 1e-12);
}

// The board temperature item gets the heater current's name as its alias. A single pass that
// accepts either name or alias would stop at it and return the wrong item.
TEST(HkValue, FindsItemsByNameBeforeAlias) {
    const auto& d = ExtractionFixtures::tavo();
    TavoTime time;
    auto content = d.content;
    auto items = *content.find(Shardmill::TavoPacketType::status);
    for (auto& i : items)
        if (i.name == "BOARDTEMP")
            i.alias = "HEATERCURR";
        else if (i.name == "HEATERCURR")
            i.alias = "HEATER";
    content.assign(Shardmill::TavoPacketType::status, items);
    ExtractionFixtures::Status s;
    const std::vector<Shardmill::PacketPointer> packets{ExtractionFixtures::statusPacket(s)};
    // Wraps the one status packet and the altered dictionary, so the calls below differ in the key
    // alone.
    auto valueOf = [&](const char* key) {
        return HkValue::extract(channel(key), packets, InstrumentType::tavo, &time.timeSetup, content, d.types,
                                d.states, d.converters);
    };
    // HEATERCURR is both an item's name and an earlier item's alias; the name wins.
    const auto byName = valueOf("HEATERCURR");
    const auto byAlias = valueOf("HEATER");
    ASSERT_EQ(byName.size(), 1u);
    ASSERT_EQ(byAlias.size(), 1u);
    EXPECT_EQ(byName[0].value, byAlias[0].value);
    EXPECT_EQ(byName[0].value, 0.0); // zero counts of heater current
    // The board temperature is not zero for this packet, so the zero above does tell the two items
    // apart.
    EXPECT_NE(valueOf("BOARDTEMP")[0].value, 0.0);
}

// Of the three packets, the event message and the status packet without data are passed over
// without an error, and the remaining one gives the single value.
TEST(HkValue, SkipsWhatCannotContribute) {
    const auto& d = ExtractionFixtures::tavo();
    TavoTime time;
    ExtractionFixtures::Status late;
    late.seconds = 5000;
    // The largest sub-second count adds a full second: 5000 s and 65535 counts are expected as
    // exactly 5001.0.
    late.subSeconds = 65535;
    ExtractionFixtures::Status empty;
    empty.withoutData = true;
    const std::vector<Shardmill::PacketPointer> packets{ExtractionFixtures::eventMessagePacket({}),
                                                        ExtractionFixtures::statusPacket(empty),
                                                        ExtractionFixtures::statusPacket(late)};
    const auto values = HkValue::extract(channel("BOARDTEMP"), packets, InstrumentType::tavo, &time.timeSetup,
                                         d.content, d.types, d.states, d.converters);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].id, packets[2]->uuid());
    EXPECT_EQ(values[0].generationTime, 5001.0);

    // The capture starts after the first extraction, whose summary line would otherwise spoil the
    // check for an empty log.
    TestLog::LogCapture log("HkValue");
    // The packets and definitions are Tavo ones, so asking for another instrument finds nothing to
    // read.
    EXPECT_TRUE(HkValue::extract(channel("BOARDTEMP"), packets, InstrumentType::qor, &time.timeSetup, d.content,
                                 d.types, d.states, d.converters)
                    .empty());
    EXPECT_TRUE(HkValue::extract(channel("NOSUCHITEM"), packets, InstrumentType::tavo, &time.timeSetup, d.content,
                                 d.types, d.states, d.converters)
                    .empty());
    // Neither a wrong instrument nor an unknown item logs a summary. A known item does, even with
    // an empty packet list, as the line "0 values" below shows.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(HkValue::extract(channel("BOARDTEMP"), {}, InstrumentType::tavo, &time.timeSetup, d.content, d.types,
                                 d.states, d.converters)
                    .empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "channel BOARDTEMP: 0 values");
    // Without a time set-up a value cannot be dated, so it is left out rather than returned
    // without a time.
    EXPECT_TRUE(HkValue::extract(channel("BOARDTEMP"), packets, InstrumentType::tavo, nullptr, d.content, d.types,
                                 d.states, d.converters)
                    .empty());
}

TEST(HkValue, DecodingFailuresAndStopsEndTheExtraction) {
    const auto& d = ExtractionFixtures::tavo();
    // Types and content must come from the same object, since its WIDE item refers to its WIDE
    // type.
    const HousekeepingFixtures::WideDefinitions wide;
    const auto& types = wide.types;
    const auto& content = wide.content;
    const auto& packets = sample().result.packets;
    // Without a time set-up nothing would be kept, yet the item is still decoded.
    EXPECT_THROW(HkValue::extract(channel("WIDE"), packets, InstrumentType::tavo, nullptr, content, types, d.states,
                                  d.converters),
                 PacketDecoder::PacketDecoderError);

    TavoTime time;
    std::stop_source stop;
    // The stop is requested before the call, so the outcome does not depend on timing.
    // Cancellation is reported by an exception, not by an empty or partial result.
    stop.request_stop();
    EXPECT_THROW(HkValue::extract(channel("BOARDTEMP"), packets, InstrumentType::tavo, &time.timeSetup, d.content,
                                  d.types, d.states, d.converters, stop.get_token()),
                 Support::CancellationError);
}

// Several thousand packets, some of other kinds and some without data,
// several channels and one without an item: on all cores every channel's
// values are those of one core, value for value, in packet order.
TEST(HkValue, AllCoresGiveTheValuesOfOneCore) {
    const auto& d = ExtractionFixtures::tavo();
    TavoTime time;
    std::vector<Shardmill::PacketPointer> packets;
    // Of the 5000 packets, 714 become event messages. Among the other 4286, 43 have no data, which
    // leaves 4243 that give a value.
    for (uint32_t n = 0; n < 5000; ++n) {
        if (n % 7 == 3) {
            packets.push_back(ExtractionFixtures::eventMessagePacket({}));
            continue;
        }
        ExtractionFixtures::Status s;
        s.seconds = 1000 + n;
        // The product reaches 64987 at most, so it does not wrap. With a whole second more per
        // packet, generation times rise strictly, which the order check at the end relies on.
        s.subSeconds = uint16_t(n * 13);
        s.withoutData = n % 101 == 5;
        // The counts shift with n and repeat after 89 packets, so neighbouring values differ and a
        // misplaced block shows up. The mask keeps them within 12 bits.
        for (size_t c = 0; c < s.adc.size(); ++c)
            s.adc[c] = uint16_t((900 + 40 * c + n % 89) & 0x0FFF);
        packets.push_back(ExtractionFixtures::statusPacket(s));
    }
    // The unknown item sits in the middle to show that it keeps its own empty list and does not
    // shift the ones after it. BOARDTEMP appears twice, and each entry gets a full list.
    const std::vector<HKChannel> channels{channel("BOARDTEMP"), channel("NOSUCHITEM"), channel("HEATERCURR"),
                                          channel("BOARDTEMP")};
    auto extract = [&](int cores) {
        // The arena limits the parallel work started inside execute: one thread for 1, TBB's own
        // choice for 0. Execute returns once the lambda has finished, so the values are complete.
        tbb::task_arena arena(cores == 0 ? tbb::task_arena::automatic : cores);
        std::vector<std::vector<HkValue>> values;
        arena.execute([&] {
            values = HkValue::extract(channels, packets, InstrumentType::tavo, &time.timeSetup, d.content, d.types,
                                      d.states, d.converters);
        });
        return values;
    };
    const auto one = extract(1), all = extract(0);
    ASSERT_EQ(one.size(), channels.size());
    ASSERT_EQ(all.size(), channels.size());
    EXPECT_TRUE(one[1].empty());
    // Every status packet with data gives a value.
    const size_t expected = size_t(std::count_if(packets.begin(), packets.end(), [](const auto& p) {
        // The cast yields null for packets of other kinds, which leaves status packets that carry
        // data.
        return dynamic_cast<const Shardmill::TavoStatusPacket*>(p.get()) && !p->data().empty();
    }));
    EXPECT_EQ(one[0].size(), expected);
    for (size_t c = 0; c < channels.size(); ++c) {
        ASSERT_EQ(all[c].size(), one[c].size()) << c;
        for (size_t i = 0; i < one[c].size(); ++i) {
            const auto &a = all[c][i], &b = one[c][i];
            // Compared without tolerance: how the work is split must not change even the last bit
            // of a number.
            ASSERT_TRUE(a.id == b.id && a.value == b.value && a.generationTime == b.generationTime &&
                        a.generationDate == b.generationDate && a.generationET == b.generationET &&
                        a.generationJD == b.generationJD)
                << "channel " << c << ", value " << i;
        }
        // Checking one core's list is enough, since the loop above has shown the other to be
        // equal.
        for (size_t i = 1; i < one[c].size(); ++i)
            ASSERT_LT(one[c][i - 1].generationTime, one[c][i].generationTime) << "packet order";
    }
    // Packet 0 is a status packet with data, so it must supply the first value.
    EXPECT_EQ(one[0].front().id, packets[0]->uuid());
}

// The frame compiled for the definitions is found again by them: definitions
// changed between extractions give the changed values, and the original ones
// their own values again.
TEST(HkValue, ChangedDefinitionsExtractAsChanged) {
    const auto& d = ExtractionFixtures::tavo();
    TavoTime time;
    const auto& packets = sample().result.packets;
    const auto extract = [&](const PacketDecoder::ContentDictionary& content, const char* key) {
        return HkValue::extract(channel(key), packets, InstrumentType::tavo, &time.timeSetup, content, d.types,
                                d.states, d.converters);
    };
    // Both baselines are taken before any change. They have equal length, so they can be compared
    // index by index.
    const auto board = extract(d.content, "BOARDTEMP");
    const auto heater = extract(d.content, "HEATERCURR");
    ASSERT_FALSE(board.empty());
    ASSERT_EQ(heater.size(), board.size());

    // BOARDTEMP moved onto HEATERCURR's bits and type reads HEATERCURR's values.
    auto content = d.content;
    auto items = *content.find(Shardmill::TavoPacketType::status);
    const auto named = [&](const char* name) {
        return std::find_if(items.begin(), items.end(), [&](const PacketItem& i) { return i.name == name; });
    };
    ASSERT_NE(named("BOARDTEMP"), items.end());
    ASSERT_NE(named("HEATERCURR"), items.end());
    // The heater item is copied, while the board item is a reference into the vector, so the edits
    // below reach the list that is assigned to the dictionary.
    const PacketItem heaterItem = *named("HEATERCURR");
    auto& boardItem = *named("BOARDTEMP");
    // Position, size and type decide what is read and how it is converted. The name stays, so the
    // same key still finds the item.
    boardItem.bitPosition = heaterItem.bitPosition;
    boardItem.size = heaterItem.size;
    boardItem.type = heaterItem.type;
    content.assign(Shardmill::TavoPacketType::status, items);
    const auto moved = extract(content, "BOARDTEMP");
    ASSERT_EQ(moved.size(), heater.size());
    for (size_t i = 0; i < moved.size(); ++i) ASSERT_EQ(moved[i].value, heater[i].value) << i;

    // The original definitions are used once more after the changed ones, which would expose a
    // frame kept under too coarse a key.
    const auto again = extract(d.content, "BOARDTEMP");
    ASSERT_EQ(again.size(), board.size());
    for (size_t i = 0; i < again.size(); ++i) ASSERT_EQ(again[i].value, board[i].value) << i;
    // If board temperature and heater current were equal, the comparisons above would prove
    // nothing.
    EXPECT_NE(board[0].value, heater[0].value);
}

// With the project's SPICE set-up loaded, a value's ephemeris time, date and
// Julian date come from the set-up's spacecraft clock: clock 5000 s is ET
// 550005000.125 s, 2017-06-06T07:08:50.940225Z (TavoClockSky.hpp). A clock
// the kernels lack ends the extraction with its SpiceError.
TEST(HkValue, TimesThroughTheLoadedSpiceSetUp) {
    const auto& d = ExtractionFixtures::tavo();
    auto setup = TavoClockSky::loadedSetup();
    TavoTime time;
    // The time set-up was built on this project, so what is sent here reaches the extraction
    // without passing the SPICE set-up to it.
    time.project->spiceSetup->send(setup);
    ExtractionFixtures::Status s;
    s.seconds = 5000;
    const std::vector<Shardmill::PacketPointer> packets{ExtractionFixtures::statusPacket(s)};
    const auto extract = [&] {
        return HkValue::extract(channel("BOARDTEMP"), packets, InstrumentType::tavo, &time.timeSetup, d.content,
                                d.types, d.states, d.converters);
    };
    const auto values = extract();
    ASSERT_EQ(values.size(), 1u);
    ASSERT_TRUE(values[0].generationET);
    EXPECT_NEAR(*values[0].generationET, 550005000.125, 1e-6);
    // 6000 days of 86400 s plus 25730.940225 s, which is 07:08:50.940225. The ephemeris time is a
    // further 69.18 s ahead, from leap seconds and the fixed offset between the time scales.
    EXPECT_NEAR(values[0].generationDate.timeIntervalSinceReferenceDate(), 518425730.940225, 1e-4);
    // 2451910.5 for the reference date, plus 6000 days, plus 25730.94 / 86400 = 0.297812 of a day.
    EXPECT_NEAR(values[0].generationJD, 2457910.797811808, 2e-9);

    // A copy that differs in the spacecraft alone. The kernels stay loaded, so the failure comes
    // from the missing clock.
    auto withoutClock = setup;
    withoutClock.spacecraft = Spice::SpiceObject::rumaHost;
    time.project->spiceSetup->send(withoutClock);
    EXPECT_THROW(extract(), Spice::SpiceError);
    // Unloading comes last because both extractions need the kernels, and SPICE keeps them for the
    // whole process.
    setup.unload();
}

// In a Ruma document only the analogue housekeeping packets contribute, in
// their stored order, each value the converter's c0 + c1 · DN of the item's
// byte.
TEST(HkValue, RumaDocumentsReadTheirAnalogueHousekeepingPackets) {
    using Shardmill::RumaPacketType;
    auto project = std::make_shared<Project>();
    // The family name is what makes the project a Ruma one, as the assertion below confirms before
    // the time set-up is built.
    project->spectrometerFamily.write("RUMA");
    project->instrumentClockEpoch.write(Support::Date(0.0));
    ASSERT_EQ(project->instrumentType(), InstrumentType::ruma);
    TimeSetup timeSetup(project);
    PacketItem first = item("FIRSTBYTE", "LIN_EU");
    first.instrument = InstrumentType::ruma;
    first.size = 8;
    PacketDecoder::ContentDictionary content;
    content.assign(RumaPacketType::analogHK, PacketDecoder::PacketItems{first});
    // The Tavo status type gets the same item on purpose: the Tavo packet is then left out because
    // of its kind, not for want of a definition.
    content.assign(Shardmill::TavoPacketType::status, PacketDecoder::PacketItems{first});
    PacketDecoder::PacketItemTypes types;
    types["LIN_EU"] = {"LIN_EU", 8, std::nullopt, "LIN"};
    PacketDecoder::PacketItemConverters converters;
    // The value is -4 + 0.5 · DN, so a byte of 10 would give 1.0.
    converters["LIN"] = {{}, {}, "LIN", {-4.0, 0.5}};
    // The second analogue packet is older than the first, 20 s against 30 s. Sorting by time would
    // swap the two values.
    const std::vector<Shardmill::PacketPointer> packets{
        StorePackets::ruma(RumaPacketType::analogHK, {30, 0, 1}), StorePackets::ruma(RumaPacketType::evtmsg, {31, 0, 2}),
        StorePackets::tavo(Shardmill::TavoPacketType::status, {32, 0, 3}),
        StorePackets::ruma(RumaPacketType::analogHK, {20, 0, 4})};
    const auto values =
        HkValue::extract(channel("FIRSTBYTE"), packets, InstrumentType::ruma, &timeSetup, content, types, {}, converters);
    ASSERT_EQ(values.size(), 2u);
    for (size_t n = 0; n < 2; ++n) {
        const auto& packet = *packets[n == 0 ? 0 : 3];
        EXPECT_EQ(values[n].id, packet.uuid());
        EXPECT_EQ(values[n].value, -4.0 + 0.5 * packet.data()[0]);
        EXPECT_EQ(values[n].generationTime, n == 0 ? 30.0 : 20.0);
        EXPECT_EQ(values[n].generationDate, Support::Date(values[n].generationTime));
    }
}
