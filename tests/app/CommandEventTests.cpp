/*
 * Exercises the reading of executed-command reports from event message packets, their dating, and
 * the cache that keeps them. The reader tests build a packet from chosen fields and compare the
 * event made from it. The cache tests configure a cache first, then load packet lists, and use the
 * extraction count to tell fresh decoding from stored outcomes; configuring again empties the
 * cache. Dates come from a time set-up built on a project, which supplies a clock epoch or a
 * loaded SPICE set-up. Several cache tests run loads beside other threads or in task arenas of a
 * chosen width.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stop_token>
#include <thread>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "Extraction/ExtractionFixtures.hpp"
#include "PacketDecoder/PacketDecoderInfo.hpp"
#include "Shardmill/ruma/RumaFSW.hpp"
#include "Shardmill/ruma/RumaPacket.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "TavoClockSky.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/commands/CommandCache.hpp"
#include "app/commands/CommandEvent.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"
#include "spice/SpiceError.hpp"

using namespace Corvale;
using ExtractionFixtures::EventMessage;
using Shardmill::InstrumentType;

namespace {

// Takes packet content, types and states from the Tavo fixture, and the commands too when
// `commands` is null. The instrument is passed apart from the packet, so a test can pair a good
// packet with the wrong instrument.
std::optional<CommandEvent> eventOf(const Shardmill::Packet& packet, InstrumentType instrument = InstrumentType::tavo,
                                    const PacketDecoder::CommandDictionary* commands = nullptr) {
    const auto& d = ExtractionFixtures::tavo();
    return CommandEvent::make(packet, instrument, commands ? *commands : d.commands, d.content, d.types, d.states, {});
}

// Splits the opcode over two parameters, high byte first: 0x0110 becomes 0x01 and 0x10. The event
// id stays at the fixture's default, which the reader takes for an executed command.
EventMessage executed(uint16_t opcode, uint32_t seconds = 1000) {
    EventMessage m;
    m.seconds = seconds;
    m.parameter3 = opcode >> 8;
    m.parameter4 = opcode & 0xFF;
    return m;
}

// A null `content` means the fixture's own packet content; FailedPacketsAreNotRetried passes an
// altered copy. Calling this on a cache in use drops its entries.
void configure(CommandCache& cache, const PacketDecoder::ContentDictionary* content = nullptr) {
    const auto& d = ExtractionFixtures::tavo();
    cache.configure(InstrumentType::tavo, d.commands, content ? *content : d.content, d.types, d.states);
}

// Event messages of executed commands with known opcodes, and one more
// packet of another kind after every `known` of them.
std::vector<Shardmill::PacketPointer> messages(size_t count) {
    std::vector<Shardmill::PacketPointer> packets;
    // The index becomes the seconds field, so an event's time tells which packet it came from:
    // packet 7 reads as 7.5 s, the half second coming from the fixture's default ticks.
    for (size_t n = 0; n < count; ++n)
        packets.push_back(ExtractionFixtures::eventMessagePacket(executed(n % 2 ? 0x0110 : 0x0201, uint32_t(n))));
    return packets;
}

} // namespace

TEST(CommandEvent, ReadsExecutedCommandReports) {
    const auto& d = ExtractionFixtures::tavo();
    EventMessage m = executed(0x0110);
    // Ticks count 50000 to the second, so 25000 add half a second to the 1000 s set by `executed`.
    m.ticks = 25000;
    m.parameter1 = 0x0585;
    const auto packet = ExtractionFixtures::eventMessagePacket(m);
    const auto event = eventOf(*packet);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->id, packet->uuid());
    EXPECT_DOUBLE_EQ(event->instrumentTime, 1000.5);
    EXPECT_EQ(event->apid, 0x0585);
    ASSERT_NE(event->command, nullptr);
    // Compares pointers: the event shares the dictionary's command object and does not hold a
    // copy.
    EXPECT_EQ(event->command, d.commands.at(0x0110));

    // Opcode 0x1234 from EL3PARAM 0x12 and EL4PARAM 0x34: only with a dictionary entry.
    const auto unknown = ExtractionFixtures::eventMessagePacket(executed(0x1234));
    EXPECT_FALSE(eventOf(*unknown));
    PacketDecoder::CommandDictionary commands{
        {0x1234, std::make_shared<PacketDecoder::TavoCommand>("TEST", std::nullopt, 0x1234, "CMD",
                                                              std::vector<PacketDecoder::InstrumentCommandArgument>{},
                                                              "Test command")}};
    ASSERT_TRUE(eventOf(*unknown, InstrumentType::tavo, &commands));
    EXPECT_EQ(eventOf(*unknown, InstrumentType::tavo, &commands)->command->opCode, 0x1234);

    struct Case {
        const char* name;
        Shardmill::PacketPointer packet;
        InstrumentType instrument;
    };
    // Both keep a known opcode and differ from the accepted message in the event id alone, so a
    // refusal can come only from the id.
    EventMessage rejected = executed(0x0110), unnamed = executed(0x0110);
    rejected.eventId = 2;
    unnamed.eventId = 999;
    // The Qor and Hek rows reuse the packet that gave an event above; there the instrument alone
    // causes the refusal.
    const Case nothing[] = {
        {"another event kind", ExtractionFixtures::eventMessagePacket(rejected), InstrumentType::tavo},
        {"no state name", ExtractionFixtures::eventMessagePacket(unnamed), InstrumentType::tavo},
        {"a status packet", ExtractionFixtures::statusPacket({}), InstrumentType::tavo},
        {"a Qor document", packet, InstrumentType::qor},
        {"a Hek document", packet, InstrumentType::hek},
    };
    for (const auto& c : nothing) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(eventOf(*c.packet, c.instrument));
    }
    // The packet is one that reads well, so the exception can come only from the token. A stop is
    // thrown, not returned as an empty result, which would look like "no command here".
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(CommandEvent::make(*packet, InstrumentType::tavo, d.commands, d.content, d.types, d.states, {},
                                    stop.get_token()),
                 Support::CancellationError);
}

TEST(CommandEvent, ReadsRumaReportsThroughRumaDefinitions) {
    using namespace PacketDecoder::PacketStore;
    const auto directory = PacketDecoder::PacketDecoderInfo::xmlDirectory(InstrumentType::ruma);
    const auto types = typesDictionary(InstrumentType::ruma, directory);
    const auto states = statesDictionary(InstrumentType::ruma, directory);
    // The content dictionary is built from the types, so the types have to be read first.
    const auto content = contentDictionary(InstrumentType::ruma, Shardmill::RumaFSW::version9, types);
    const auto commands = commandDictionary(InstrumentType::ruma, directory);
    ASSERT_TRUE(commands.contains(0x0101));
    std::vector<uint8_t> data;
    // Pairs of value and width in octets, 20 octets together. The first two give the time: 2000 s
    // and 12500 ticks of 1/50000 s make 2000.25. 0x0561 comes back as the apid, and the two 0x01
    // values join to opcode 0x0101. The order is the record's layout, so moving a pair shifts the
    // fields after it.
    for (auto [value, octets] : {std::pair{2000u, 4},
                                 {50000u / 4, 2},
                                 {1u, 2},
                                 {0x0561u, 2},
                                 {0u, 2},
                                 {0x01u, 2},
                                 {0x01u, 2},
                                 {0x3333u, 2},
                                 {0u, 2}})
        ExtractionFixtures::put(data, value, octets);
    const auto size = int64_t(data.size());
    const Shardmill::PacketPointer packet(Shardmill::RumaPacket::packet(
        0x58A, Support::UUID(), Shardmill::CCSDSSequenceFlag::unsegmented, 0, size + 5, data, 2000, 0, -1));
    const auto event = CommandEvent::make(*packet, InstrumentType::ruma, commands, content, types, states, {});
    ASSERT_TRUE(event);
    EXPECT_DOUBLE_EQ(event->instrumentTime, 2000.25);
    EXPECT_EQ(event->apid, 0x0561);
    ASSERT_NE(event->command, nullptr);
    EXPECT_EQ(event->command->instrument(), InstrumentType::ruma);
    EXPECT_EQ(event->command->opCode, 0x0101);
    // A Tavo document does not read Ruma records.
    EXPECT_FALSE(CommandEvent::make(*packet, InstrumentType::tavo, commands, content, types, states, {}));
}

TEST(CommandEvent, DatesFromTheTimeSetup) {
    auto project = std::make_shared<Project>();
    // With the clock's zero at 100, instrument time 1000.5 falls on date 1100.5.
    project->instrumentClockEpoch.write(Support::Date(100.0));
    TimeSetup timeSetup(project);
    CommandEvent event;
    event.instrumentTime = 1000.5;
    EXPECT_EQ(event.date(&timeSetup), Support::Date(1100.5));
    // The tolerance works on both sides and includes its end: 1102.5 and 1098.5 are exactly 2 s
    // away and pass at 2.0, while 1.999 is too little.
    EXPECT_TRUE(event.isNear(Support::Date(1102.5), &timeSetup, 2.0));
    EXPECT_TRUE(event.isNear(Support::Date(1098.5), &timeSetup, 2.0));
    EXPECT_FALSE(event.isNear(Support::Date(1102.5), &timeSetup, 1.999));
    // Without a time set-up there is no date, and `isNear` answers false whatever the tolerance,
    // even for the date that matched before.
    EXPECT_FALSE(event.date(nullptr));
    EXPECT_FALSE(event.isNear(Support::Date(1100.5), nullptr, 10.0));

    // A project without an epoch behaves like no set-up at all. The tolerance of 1e9 s would
    // accept a date counted from zero, so it shows that none is assumed.
    auto withoutEpoch = std::make_shared<Project>();
    TimeSetup noEpoch(withoutEpoch);
    EXPECT_FALSE(event.date(&noEpoch));
    EXPECT_FALSE(event.isNear(Support::Date(1100.5), &noEpoch, 1e9));
}

TEST(CommandCache, LoadsEachPacketOnce) {
    CommandCache cache;
    configure(cache);
    std::vector<Shardmill::PacketPointer> packets;
    // Ten packets: 0, 3, 6 and 9 carry a known command, 1 an unknown opcode, and the other five
    // are status packets.
    for (int n = 0; n < 10; ++n) {
        if (n % 3 == 0)
            packets.push_back(ExtractionFixtures::eventMessagePacket(executed(0x0110, n)));
        else if (n == 1)
            packets.push_back(ExtractionFixtures::eventMessagePacket(executed(0x1234, n)));
        else
            packets.push_back(ExtractionFixtures::statusPacket({}));
    }
    // Packets 0, 3, 6 and 9 are reports of a known command.
    auto loaded = cache.load(packets);
    ASSERT_TRUE(std::holds_alternative<int64_t>(loaded));
    EXPECT_EQ(std::get<int64_t>(loaded), 4);
    EXPECT_EQ(cache.commandEvents().size(), 4u);
    // Counts packets examined, not events found, so the six without an event are included.
    EXPECT_EQ(cache.extractionCount(), 10);

    // A second load returns the total again, not the number of new events. The count stays at 10
    // because "no command" is a stored outcome too; otherwise six packets would be examined again.
    loaded = cache.load(packets);
    EXPECT_EQ(std::get<int64_t>(loaded), 4);
    EXPECT_EQ(cache.extractionCount(), 10);

    // New definitions could read the same packets differently, so configuring discards the
    // outcomes, and the next load extracts all ten again.
    configure(cache);
    EXPECT_TRUE(cache.commandEvents().empty());
    EXPECT_EQ(std::get<int64_t>(cache.load(packets)), 4);
    EXPECT_EQ(cache.extractionCount(), 20);

    cache.reset();
    EXPECT_EQ(cache.instrument(), InstrumentType::unknown);
    EXPECT_TRUE(cache.commandEvents().empty());
}

TEST(CommandCache, ConcurrentRequestsShareOneExtraction) {
    CommandCache cache;
    configure(cache);
    const auto packets = messages(100);
    // Sized beforehand so that each task writes to its own element and the tasks need no lock.
    std::vector<std::optional<CommandEvent>> results(1000);
    // Each of the 100 packets is asked for ten times, often while another request for it is still
    // running. A count of 100 then means that later requests took the first one's outcome.
    tbb::parallel_for(size_t(0), size_t(1000), [&](size_t n) { results[n] = cache.commandEvent(packets[n % 100]); });
    EXPECT_EQ(cache.extractionCount(), 100);
    // Request 237, for example, must return packet 37, read as 37.5 s; a mix-up between concurrent
    // requests would show in the id or the time.
    for (size_t n = 0; n < 1000; ++n) {
        ASSERT_TRUE(results[n]);
        ASSERT_EQ(results[n]->id, packets[n % 100]->uuid());
        ASSERT_EQ(results[n]->instrumentTime, double(n % 100) + 0.5);
    }
    EXPECT_EQ(cache.commandEvents().size(), 100u);
}

TEST(CommandCache, FailedPacketsAreNotRetried) {
    // ELSEC too wide to decode.
    auto content = ExtractionFixtures::tavo().content;
    // `content` and `items` are copies, so widening the field leaves the shared fixture as the
    // other tests need it. The altered list takes effect only once it is assigned back.
    auto items = *content.find(Shardmill::TavoPacketType::evtmsg);
    for (auto& item : items)
        if (item.name == "ELSEC") item.size = 48;
    content.assign(Shardmill::TavoPacketType::evtmsg, items);
    CommandCache cache;
    configure(cache, &content);
    const auto packet = ExtractionFixtures::eventMessagePacket(executed(0x0110));
    try {
        cache.commandEvent(packet);
        FAIL() << "no error";
    } catch (const CorvaleError& error) {
        EXPECT_EQ(error.errorCase(), CorvaleError::Case::commandExtractionFailed);
        EXPECT_FALSE(error.text().empty());
    }
    try {
        // The repeated request fails with the same error case but with nothing after the prefix:
        // the stored outcome says that the packet failed, not why.
        cache.commandEvent(packet);
        FAIL() << "no error";
    } catch (const CorvaleError& error) {
        EXPECT_EQ(error.errorCase(), CorvaleError::Case::commandExtractionFailed);
        EXPECT_STREQ(error.what(), "Command extraction failed: ");
    }
    EXPECT_EQ(cache.extractionCount(), 1);
    // A load that meets a packet already known to have failed returns the error in place of a
    // count.
    const auto loaded = cache.load({packet});
    ASSERT_TRUE(std::holds_alternative<CorvaleError>(loaded));
    EXPECT_EQ(std::get<CorvaleError>(loaded).errorCase(), CorvaleError::Case::commandExtractionFailed);
}

TEST(CommandCache, StopsMidLoadAndKeepsFinishedEntries) {
    const auto packets = messages(30000);
    std::unique_ptr<CommandCache> stopped;
    std::stop_source stop;
    std::optional<CommandCache::LoadResult> loaded;
    std::optional<TestLog::LogCapture> log;
    // On a busy machine the watching thread may get its turn only after the
    // whole load: a load whose every packet was done before its stop is
    // tried again.
    const auto interrupted = [&] {
        return loaded && std::holds_alternative<CorvaleError>(*loaded) &&
               stopped->commandEvents().size() < packets.size();
    };
    // Each attempt starts from a new cache, because entries kept from the last one would satisfy
    // the wait for 50 events at once.
    for (int attempt = 0; attempt < 20 && !(stopped && interrupted()); ++attempt) {
        stopped = std::make_unique<CommandCache>();
        configure(*stopped);
        // A requested stop cannot be withdrawn, so each attempt needs a source of its own.
        stop = std::stop_source();
        loaded.reset();
        log.reset();
        // The log is later compared as a whole, so lines from an earlier attempt must not remain
        // in it.
        log.emplace("CommandCache");
        std::jthread loading([&] { loaded = stopped->load(packets, stop.get_token()); });
        // Waits until some events are stored, so that the stop falls inside the load and there are
        // finished entries to check. `commandEvents` is called here while the load is still
        // writing.
        while (stopped->commandEvents().size() < 50)
            std::this_thread::yield();
        stop.request_stop();
        // The thread writes `loaded` and uses the cache through references, so it must have ended
        // before either is read or replaced.
        loading.join();
    }
    auto& cache = *stopped;

    ASSERT_TRUE(loaded && std::holds_alternative<CorvaleError>(*loaded));
    EXPECT_EQ(std::get<CorvaleError>(*loaded).errorCase(), CorvaleError::Case::cancellationError);
    EXPECT_EQ(log->lines(), std::vector<std::string>{"CommandCache.load() got cancelled"});

    const auto finished = cache.commandEvents();
    ASSERT_GE(finished.size(), 50u);
    ASSERT_LT(finished.size(), packets.size());
    const auto extractions = cache.extractionCount();
    // Asks again for the packet of each finished event. The same time and an unchanged extraction
    // count show that the answers came from entries stored before the stop.
    for (const auto& event : finished) {
        const auto packet =
            std::find_if(packets.begin(), packets.end(), [&](const auto& p) { return p->uuid() == event.id; });
        ASSERT_NE(packet, packets.end());
        EXPECT_EQ(cache.commandEvent(*packet)->instrumentTime, event.instrumentTime);
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(cache.extractionCount(), extractions);

    // A request whose stop came already stops and fails at once.
    EXPECT_THROW(cache.commandEvent(packets.front(), stop.get_token()), Support::CancellationError);
}

TEST(CommandCache, FindsTheNearestCommand) {
    auto project = std::make_shared<Project>();
    project->instrumentClockEpoch.write(Support::Date(0.0));
    TimeSetup timeSetup(project);
    CommandCache cache;
    configure(cache);
    std::vector<Shardmill::PacketPointer> packets;
    // The events fall at 100.5, 110.5 and 130.5 s. From 118 they are 17.5, 7.5 and 12.5 s away,
    // all inside the 20 s limit, so the second must win by distance and not by being first. From
    // 200 the closest is 69.5 s away and nothing is returned.
    for (uint32_t seconds : {100u, 110u, 130u})
        packets.push_back(ExtractionFixtures::eventMessagePacket(executed(0x0110, seconds)));
    ASSERT_EQ(std::get<int64_t>(cache.load(packets)), 3);
    const auto nearest = cache.nearestCommand(Support::Date(118.0), &timeSetup, 20.0);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->id, packets[1]->uuid());
    EXPECT_FALSE(cache.nearestCommand(Support::Date(200.0), &timeSetup, 20.0));
}

TEST(CommandCache, ConfiguringDuringALoadKeepsOnlyOutcomesOfTheNewDefinitions) {
    // First without any command (every report is unknown), then with the
    // dictionary while the first run is still going: what that run extracts
    // afterwards must not stay as "no command".
    const auto& d = ExtractionFixtures::tavo();
    const auto packets = messages(20000);
    // The outcome depends on how the threads interleave, so the race is run three times.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        CommandCache cache;
        cache.configure(InstrumentType::tavo, {}, d.content, d.types, d.states);
        std::jthread loading([&] { cache.load(packets); });
        // Without commands no event ever appears, so progress has to be watched through the
        // extraction count.
        while (cache.extractionCount() < 200)
            std::this_thread::yield();
        configure(cache);
        loading.join();
        // All the packets carry known opcodes, so a single "no command" left over from the first
        // run would bring the total below 20000.
        EXPECT_EQ(std::get<int64_t>(cache.load(packets)), 20000);
    }
}

// Thousands of packets over many shards, reports of known and unknown
// commands among other packets: a load on all cores finds the events a load
// on one core finds, extracting each packet once.
TEST(CommandCache, AllCoresLoadWhatOneCoreLoads) {
    std::vector<Shardmill::PacketPointer> packets;
    for (uint32_t n = 0; n < 20000; ++n) {
        if (n % 5 == 4)
            packets.push_back(ExtractionFixtures::statusPacket({}));
        else
            packets.push_back(ExtractionFixtures::eventMessagePacket(executed(n % 3 ? 0x0110 : 0x1234, n)));
    }
    // A packet listed twice is still one entry.
    packets.push_back(packets[10]);
    auto events = [&](int cores) {
        CommandCache cache;
        configure(cache);
        tbb::task_arena arena(cores == 0 ? tbb::task_arena::automatic : cores);
        CommandCache::LoadResult loaded;
        // Running the load inside the arena limits its parallel work to the arena's threads; one
        // core gives the reference result.
        arena.execute([&] { loaded = cache.load(packets); });
        EXPECT_EQ(cache.extractionCount(), int64_t(packets.size() - 1)) << cores;
        EXPECT_TRUE(std::holds_alternative<int64_t>(loaded)) << cores;
        auto list = cache.commandEvents();
        // The load counts list positions while the cache holds entries. Packet 10 carries the
        // known command and is listed twice, so the returned number is one higher.
        EXPECT_EQ(std::get<int64_t>(loaded), int64_t(list.size()) + 1) << cores;
        // Loads on different core counts may store events in different orders. Both runs use the
        // same packets, so sorting by id lines the events up.
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        return list;
    };
    const auto one = events(1), all = events(0);
    // Every report of the known command: two of every three event messages.
    size_t known = 0;
    // Of 15 consecutive numbers 8 qualify, which makes 10666 events out of 20000 packets.
    for (uint32_t n = 0; n < 20000; ++n)
        known += n % 5 != 4 && n % 3 != 0;
    ASSERT_EQ(one.size(), known);
    ASSERT_EQ(all.size(), one.size());
    for (size_t i = 0; i < one.size(); ++i) {
        ASSERT_EQ(all[i].id, one[i].id) << i;
        EXPECT_EQ(all[i].instrumentTime, one[i].instrumentTime) << i;
        EXPECT_EQ(all[i].apid, one[i].apid) << i;
        ASSERT_TRUE(all[i].command && one[i].command);
        EXPECT_EQ(all[i].command.get(), one[i].command.get()) << i;
    }
}

// With the project's SPICE set-up loaded, the date is the clock's: instrument
// time 1000.5 s is 2017-06-06T06:02:11.440178Z (TavoClockSky.hpp), whatever
// the clock epoch. A clock missing from the kernels throws from `date` and
// makes `isNear` false.
TEST(CommandEvent, DatesThroughTheLoadedSpiceSetUp) {
    auto setup = TavoClockSky::loadedSetup();
    auto project = std::make_shared<Project>();
    // This epoch would date the event at 1100.5. It is set so that the later check near 1100.5 can
    // show that the SPICE set-up takes precedence.
    project->instrumentClockEpoch.write(Support::Date(100.0));
    project->spiceSetup->send(setup);
    TimeSetup timeSetup(project);
    CommandEvent event;
    event.instrumentTime = 1000.5;
    const auto date = event.date(&timeSetup);
    ASSERT_TRUE(date);
    EXPECT_NEAR(date->timeIntervalSinceReferenceDate(), 518421731.44017804, 1e-4);
    EXPECT_TRUE(event.isNear(Support::Date(518421731.44017804 + 5), &timeSetup, 5.001));
    EXPECT_FALSE(event.isNear(Support::Date(1100.5), &timeSetup, 1.0));

    auto withoutClock = setup;
    // The loaded kernels hold no clock for this spacecraft. The time set-up is kept as it is and
    // meets the change through the project.
    withoutClock.spacecraft = Spice::SpiceObject::rumaHost;
    project->spiceSetup->send(withoutClock);
    EXPECT_THROW(event.date(&timeSetup), Spice::SpiceError);
    EXPECT_FALSE(event.isNear(Support::Date(518421731.44017804), &timeSetup, 1e9));
    // SPICE keeps loaded kernels in one pool for the whole process, so they would otherwise still
    // be there for later tests.
    setup.unload();
}
