/*
 * Checks the two stages that prepare a project for decoding: loading the packet descriptions into
 * Resources, then filling the project's command, housekeeping and history caches from its packets.
 * Counting loaders stand in for the shipped definitions where a test needs failures, cancellation
 * or an exact number of loads. The descriptions must be loaded before the caches are set up, since
 * the caches work from those tables. Failures surface as alerts on Resources rather than as
 * exceptions, and a failed step does not always stop the ones after it. The last tests run on
 * larger data and compare set-ups on one core and on all cores.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <stop_token>
#include <vector>

#include <tbb/task_arena.h>

#include "Extraction/ExtractionFixtures.hpp"
#include "PacketDecoder/PacketDecoderError.hpp"
#include "SampleImport.hpp"
#include "StorePackets.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/commands/CommandCache.hpp"
#include "app/commands/CommandHistory.hpp"
#include "app/housekeeping/HkCache.hpp"
#include "app/project/Resources.hpp"

using namespace Corvale;
using Shardmill::InstrumentType;
using Shardmill::TavoPacketType;
using S = ProjectStatus::Case;

namespace {

// Loaders that hand out the sample Tavo definitions (with the status
// packet's overflow flags) and count their calls.
struct SampleLoaders {
    // Atomic because the loaders may be called from several threads at once. Calls that end in an
    // exception are counted too.
    std::atomic<int> calls{0};
    // Filled by the types loader alone, so it gains one entry per load of the descriptions.
    std::vector<Resources::DescriptionsFSW> versions;
    // Guards versions, which unlike the counter cannot be changed by two threads at the same time.
    std::mutex mutex;
    // The switches are read when a loader runs, not when it is made, so a test can flip them
    // between two loads with the same Resources.
    bool failTypes = false;
    bool brokenEventMessages = false;
    // Borrowed from the test, which must keep the source alive while loads can run.
    std::stop_source* stopOnDictionary = nullptr;

    // The returned functions keep a pointer to this object. It has to outlive the Resources that
    // holds them, which is why the tests declare the sample first.
    Resources::Loaders loaders() {
        // Built once and shared by all loaders made here; the loaders hand out its tables without
        // changing them.
        static const ExtractionFixtures::StatusDefinitions status;
        Resources::Loaders l;
        l.types = [this](InstrumentType, Resources::DescriptionsFSW fsw) {
            ++calls;
            {
                std::lock_guard lock(mutex);
                versions.push_back(fsw);
            }
            if (failTypes)
                throw PacketDecoder::PacketDecoderError(PacketDecoder::PacketDecoderError::Case::unknownError,
                                                        std::nullopt, "no types");
            return status.types;
        };
        l.states = [this](InstrumentType, Resources::DescriptionsFSW) {
            ++calls;
            return ExtractionFixtures::tavo().states;
        };
        l.converters = [this](InstrumentType, Resources::DescriptionsFSW) {
            ++calls;
            return ExtractionFixtures::tavo().converters;
        };
        l.commands = [this](InstrumentType, Resources::DescriptionsFSW) {
            ++calls;
            return ExtractionFixtures::tavo().commands;
        };
        l.content = [this](InstrumentType, Resources::DescriptionsFSW, const PacketDecoder::PacketItemTypes&) {
            ++calls;
            // A copy, so the damage done below stays within this one load and does not reach the
            // shared definitions.
            auto content = status.content;
            if (brokenEventMessages) {
                // Only the event message definition is spoiled. The status definition stays whole,
                // so housekeeping and history can still be extracted when commands cannot.
                auto items = *content.find(TavoPacketType::evtmsg);
                for (auto& item : items)
                    if (item.name == "ELSEC") item.size = 48; // too wide to decode
                content.assign(TavoPacketType::evtmsg, items);
            }
            return content;
        };
        const auto store = Resources::Loaders::packetStore();
        // Belongs to the cache set-up, not to the load of the descriptions. A load therefore makes
        // five calls, and a load followed by a cache set-up makes six.
        l.cacheCommands = [this, store](InstrumentType instrument, Project::FlightSoftware fsw) {
            ++calls;
            // Requests the stop in the middle of the set-up: the dictionary load has begun, but no
            // packet has been extracted yet.
            if (stopOnDictionary) stopOnDictionary->request_stop();
            if (instrument == InstrumentType::tavo) return ExtractionFixtures::tavo().commands;
            // Other instruments get the answer of the real packet store, so a test sees the true
            // error for an instrument without a dictionary.
            return store.cacheCommands(instrument, fsw);
        };
        return l;
    }
};

// Without a version the project is left with no stored flight software, and the choice falls to
// the instrument's default.
std::shared_ptr<Project> project(const char* family, std::optional<int64_t> fsw = std::nullopt) {
    auto p = std::make_shared<Project>();
    p->spectrometerFamily.write(family);
    p->fswVersion.write(fsw);
    return p;
}

std::vector<S> statusesDuring(Project& project, auto&& body) {
    std::vector<S> seen;
    auto watch = project.status->sink([&](const ProjectStatus& s) { seen.push_back(s.status); });
    body();
    return seen;
}

void setPackets(Project& project, std::vector<Shardmill::PacketPointer> packets) {
    auto store = std::make_shared<PacketHandler::PacketData>(project.instrumentType());
    store->setPackets(std::move(packets));
    project.packetData.write(store);
}

// Status packets with commands 3 to 5, then 4 to 6; an executed-command message.
std::vector<Shardmill::PacketPointer> samplePackets() {
    // The slots run from newest to oldest. The two reports overlap in 4 and 5, so a history that
    // merges them holds the four entries 3, 4, 5 and 6.
    ExtractionFixtures::Status first, second;
    first.sequences = {5, 4, 3};
    second.sequences = {6, 5, 4};
    second.seconds = 1010;
    return {ExtractionFixtures::statusPacket(first), ExtractionFixtures::eventMessagePacket({}),
            ExtractionFixtures::statusPacket(second)};
}

} // namespace

TEST(Resources, LoadsTheShippedTavoAndRumaDescriptions) {
    struct Case {
        const char* family;
        std::optional<int64_t> fsw;
        const char* logged;
    };
    // RUMA asks for version 4 and still gets 9, so the log line and fswVersion show the version
    // loaded, not the one stored.
    const Case cases[] = {{"TAVO", std::nullopt, "loaded packet descriptions for TAVO FSW version 9"},
                          {"RUMA", 4, "loaded packet descriptions for RUMA FSW version 9"}};
    for (const auto& c : cases) {
        auto p = project(c.family, c.fsw);
        auto resources = std::make_shared<Resources>();
        TestLog::LogCapture log("Resources");
        // Runs the default loaders, not the sample ones, so the shipped definitions themselves
        // have to decode without an alert.
        const auto statuses = statusesDuring(*p, [&] { resources->loadPacketDescriptions(p); });
        EXPECT_EQ(statuses, (std::vector{S::packetDictionariesWillChange, S::packetDictionariesDidChange}));
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        EXPECT_EQ(resources->fswVersion.read(), 9);
        // The load hands itself to the project: the project ends up holding the very object that
        // loaded its descriptions.
        EXPECT_EQ(p->resources.read(), resources);
        EXPECT_FALSE(resources->types.read().empty()) << c.family;
        EXPECT_FALSE(resources->states.read().empty()) << c.family;
        EXPECT_FALSE(resources->packets.read().entries.empty()) << c.family;
        EXPECT_FALSE(resources->commands.read().empty()) << c.family;
        EXPECT_FALSE(resources->hkChannels.read().empty()) << c.family;
        EXPECT_FALSE(resources->presentAlert.read());
    }
}

TEST(Resources, ChoosesTheTavoFlightSoftware) {
    struct Case {
        std::optional<int64_t> stored;
        Shardmill::TavoFSW loaded;
    };
    const Case cases[] = {{std::nullopt, Shardmill::TavoFSW::version9},
                          {0, Shardmill::TavoFSW::version9},
                          {10, Shardmill::TavoFSW::version9},
                          {5, Shardmill::TavoFSW::version5}};
    for (const auto& c : cases) {
        SampleLoaders sample;
        auto resources = std::make_shared<Resources>(sample.loaders());
        auto p = project("TAVO", c.stored);
        resources->loadPacketDescriptions(p);
        ASSERT_EQ(sample.versions.size(), 1u);
        // The version is a variant over the instruments, so std::get throws if the loader was
        // asked for another instrument's software.
        EXPECT_EQ(std::get<Shardmill::TavoFSW>(sample.versions[0]), c.loaded);
        EXPECT_EQ(resources->fswVersion.read(), Shardmill::FSW::versionNumber(c.loaded));
        // Types, states, converters, commands and content, once each. The command dictionary for
        // the caches is not loaded at this stage.
        EXPECT_EQ(sample.calls.load(), 5);
    }
}

TEST(Resources, QorGetsEmptyTablesAndHekNothing) {
    SampleLoaders sample;
    auto resources = std::make_shared<Resources>(sample.loaders());
    auto first = project("TAVO");
    // Fills the tables first, so the empty ones checked below must have been cleared by the QOR
    // load and were not merely never filled.
    resources->loadPacketDescriptions(first);
    ASSERT_FALSE(resources->types.read().empty());

    auto qor = project("QOR", 7);
    const auto statuses = statusesDuring(*qor, [&] { resources->loadPacketDescriptions(qor); });
    EXPECT_EQ(statuses, (std::vector{S::packetDictionariesWillChange, S::packetDictionariesDidChange}));
    EXPECT_EQ(resources->instrument.read(), InstrumentType::qor);
    // The project stores 7, but no QOR version is loaded, so 0 is recorded. The load still counts
    // as done: both statuses are sent and the project gets its resources.
    EXPECT_EQ(resources->fswVersion.read(), 0);
    EXPECT_EQ(qor->resources.read(), resources);
    EXPECT_TRUE(resources->types.read().empty() && resources->states.read().empty() &&
                resources->converters.read().empty() && resources->commands.read().empty() &&
                resources->packets.read().entries.empty() && resources->hkChannels.read().empty());

    // Here nothing is loaded or announced and the project stays without resources. Instrument and
    // version are still taken over, so those two fields alone do not tell whether tables were
    // loaded.
    for (const char* family : {"HEK", "Other"}) {
        auto other = project(family, 3);
        const auto none = statusesDuring(*other, [&] { resources->loadPacketDescriptions(other); });
        EXPECT_TRUE(none.empty());
        EXPECT_FALSE(other->resources.read());
        EXPECT_EQ(resources->instrument.read(), other->instrumentType());
        EXPECT_EQ(resources->fswVersion.read(), 3);
    }
    EXPECT_EQ(sample.calls.load(), 5); // the Tavo load only
}

TEST(Resources, FailedTypesKeepTheEarlierTables) {
    SampleLoaders sample;
    auto resources = std::make_shared<Resources>(sample.loaders());
    auto p = project("TAVO");
    resources->loadPacketDescriptions(p);
    // Remembered from the good load, to compare with the table after the failed ones.
    const auto channels = resources->hkChannels.read().size();
    ASSERT_GT(channels, 0u);

    sample.failTypes = true;
    std::vector<CorvaleAlert> alerts;
    auto watch = resources->alerts->sink([&](const CorvaleAlert& a) { alerts.push_back(a); });
    const int before = sample.calls.load();
    auto other = project("TAVO", 3);
    const auto statuses = statusesDuring(*other, [&] {
        // Loaded twice on purpose. Each failure flips presentAlert, so it is true after the first
        // and false again after the second. A change of the flag is the signal, not its value.
        resources->loadPacketDescriptions(other);
        EXPECT_TRUE(resources->presentAlert.read());
        resources->loadPacketDescriptions(other);
    });
    EXPECT_TRUE(statuses.empty());
    EXPECT_FALSE(resources->presentAlert.read()); // toggled twice
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].title, "Failed to load packet descriptions");
    EXPECT_EQ(alerts[0].message, "Unknown error: no types"); // the decoder's own text
    ASSERT_TRUE(resources->alert.read());
    EXPECT_EQ(resources->hkChannels.read().size(), channels);
    EXPECT_FALSE(resources->types.read().empty());
    // The failed project gets no resources, although the tables of the earlier load are still in
    // place.
    EXPECT_FALSE(other->resources.read());
    // No content load after the types failed: types, states, converters and commands, twice.
    EXPECT_LE(sample.calls.load() - before, 8);
    // The version is recorded before the load can fail, so it says 3 while the kept tables come
    // from the earlier load.
    EXPECT_EQ(resources->fswVersion.read(), 3);
}

TEST(Resources, MissingHousekeepingTypeGivesNoChannels) {
    SampleLoaders sample;
    auto l = sample.loaders();
    // Replaces one loader of the sample set; the others still hand out its definitions.
    l.content = [](InstrumentType, Resources::DescriptionsFSW, const PacketDecoder::PacketItemTypes&) {
        auto content = ExtractionFixtures::tavo().content;
        // Marks the status packet as having no definition. The load goes on without housekeeping
        // channels and the project still receives its resources.
        content.assign(TavoPacketType::status, std::nullopt);
        return content;
    };
    auto resources = std::make_shared<Resources>(l);
    auto p = project("TAVO");
    resources->loadPacketDescriptions(p);
    EXPECT_TRUE(resources->hkChannels.read().empty());
    EXPECT_EQ(p->resources.read(), resources);
}

TEST(ResourcesCaches, FillsCommandsHousekeepingAndHistory) {
    SampleLoaders sample;
    auto resources = std::make_shared<Resources>(sample.loaders());
    auto p = project("TAVO", 9);
    p->instrumentClockEpoch.write(Support::Date(0.0));
    // Three packets: two status packets feed housekeeping and history, and one event message feeds
    // the command events. The counts checked below follow from that.
    setPackets(*p, samplePackets());
    resources->loadPacketDescriptions(p);
    // Started after the load, so the lines found below come from the cache set-up.
    TestLog::LogCapture log("Resources");
    resources->setUpCaches(p);

    EXPECT_FALSE(resources->presentAlert.read()) << log.text();
    EXPECT_EQ(p->commands->instrument(), InstrumentType::tavo);
    EXPECT_EQ(p->commands->commandEvents().size(), 1u);
    EXPECT_EQ(p->hk->instrument(), InstrumentType::tavo);
    EXPECT_EQ(p->hk->packetCount(), 2u);
    const auto channels = p->hk->channels();
    ASSERT_FALSE(channels.empty());
    const auto values = p->hk->values(channels.front().key);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->size(), 2u);
    std::vector<int64_t> history;
    for (const auto& e : p->commandHistory->history())
        history.push_back(e.sequenceCount);
    // Six slots in two reports give four entries in ascending order: a sequence number seen twice
    // is kept once.
    EXPECT_EQ(history, (std::vector<int64_t>{3, 4, 5, 6}));
    EXPECT_TRUE(log.contains("loaded XMLs for TAVO 9"));
    EXPECT_TRUE(log.contains("Extracted 4 command history entries from received packets"));
    // One dictionary load for the whole set-up.
    EXPECT_EQ(sample.calls.load(), 6);
}

TEST(ResourcesCaches, WithoutPacketsConfiguresTheCachesOnly) {
    SampleLoaders sample;
    auto resources = std::make_shared<Resources>(sample.loaders());
    auto p = project("TAVO");
    resources->loadPacketDescriptions(p);
    // With no version stored, the log prints -1 in its place.
    p->fswVersion.write(std::nullopt);
    TestLog::LogCapture log("Resources");
    resources->setUpCaches(p);
    EXPECT_TRUE(log.contains("No packet data to extract!"));
    EXPECT_TRUE(log.contains("loaded XMLs for TAVO -1"));
    EXPECT_FALSE(resources->presentAlert.read());
    // The housekeeping cache learns its channels from the descriptions, so they are known before
    // any packet arrives.
    EXPECT_EQ(p->hk->channels().size(), resources->hkChannels.read().size());
    EXPECT_EQ(p->commandHistory->tables()->instrument, InstrumentType::tavo);
    EXPECT_TRUE(p->commandHistory->tables()->packets.find(TavoPacketType::status));
    // The history receives just the housekeeping definition it reads its counters from, not the
    // whole packet dictionary.
    EXPECT_FALSE(p->commandHistory->tables()->packets.find(TavoPacketType::evtmsg));
}

TEST(ResourcesCaches, InstrumentsWithoutCommandDictionaryStopWithAnAlert) {
    struct Case {
        const char* family;
        const char* title;
        const char* message; // empty: any
    };
    // No descriptions are loaded in this test. The dictionary load fails first, and the title
    // names the instrument, or Unknown for a family that is not recognised.
    const Case cases[] = {{"QOR", "Failed to load QOR command and HK data", ""},
                          {"HEK", "Failed to load HEK command and HK data", "Instrument HEK not supported"},
                          {"Other", "Failed to load Unknown command and HK data", "Instrument Unknown not supported"}};
    for (const auto& c : cases) {
        SampleLoaders sample;
        auto resources = std::make_shared<Resources>(sample.loaders());
        auto p = project(c.family);
        // Packets are present, so the empty history is due to the failed dictionary and not to
        // missing data.
        setPackets(*p, samplePackets());
        resources->setUpCaches(p);
        ASSERT_TRUE(resources->alert.read()) << c.family;
        EXPECT_EQ(resources->alert.read()->title, c.title);
        if (*c.message) EXPECT_EQ(resources->alert.read()->message, c.message);
        EXPECT_TRUE(resources->presentAlert.read());
        // The command cache is given its instrument even though the set-up stops early.
        EXPECT_EQ(p->commands->instrument(), p->instrumentType());
        EXPECT_TRUE(p->commandHistory->history().empty());
        EXPECT_EQ(p->hk->instrument(), InstrumentType::unknown); // stage 2 never ran
    }
}

TEST(ResourcesCaches, FailedCommandExtractionStillRunsHousekeepingAndHistory) {
    SampleLoaders sample;
    sample.brokenEventMessages = true;
    auto resources = std::make_shared<Resources>(sample.loaders());
    auto p = project("TAVO");
    setPackets(*p, samplePackets());
    resources->loadPacketDescriptions(p);
    std::vector<CorvaleAlert> alerts;
    // Collects all alerts, since the alert field keeps just one: exactly one failure may be
    // reported, the one for the commands.
    auto watch = resources->alerts->sink([&](const CorvaleAlert& a) { alerts.push_back(a); });
    resources->setUpCaches(p);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Failed to extract TAVO commands from event message packets");
    // The status packets decode as usual, so both reach the housekeeping cache and their slots
    // make the same four history entries.
    EXPECT_EQ(p->hk->packetCount(), 2u);
    EXPECT_TRUE(p->hk->values(p->hk->channels().front().key));
    EXPECT_EQ(p->commandHistory->history().size(), 4u);
}

TEST(ResourcesCaches, CancellationStopsTheLaterExtractions) {
    SampleLoaders sample;
    std::stop_source stop;
    sample.stopOnDictionary = &stop;
    auto resources = std::make_shared<Resources>(sample.loaders());
    auto p = project("TAVO");
    setPackets(*p, samplePackets());
    // Runs before any stop is requested, because the stop comes from the dictionary loader, which
    // this load does not call.
    resources->loadPacketDescriptions(p);
    TestLog::LogCapture log("Resources");
    resources->setUpCaches(p, stop.get_token());
    EXPECT_TRUE(log.contains("command loads got cancelled")) << log.text();
    // A cancelled set-up is not a failure: it is logged and raises no alert. The caches stay
    // empty, not half filled.
    EXPECT_FALSE(resources->presentAlert.read());
    EXPECT_EQ(p->hk->packetCount(), 0u);
    EXPECT_TRUE(p->commandHistory->history().empty());
    // The housekeeping pass checks for the stop before it begins, so not even its first log line
    // appears.
    EXPECT_FALSE(log.contains("Extract TAVO HKs..."));
}

TEST(ResourcesCaches, EachInstrumentsHousekeepingDefinitionReachesTheCaches) {
    struct Case {
        const char* family;
        std::string_view housekeeping;
        std::string_view other;
    };
    // The housekeeping packet goes by a different name for each instrument; the other instrument's
    // name is looked up as well, to show that it was not handed over.
    const Case cases[] = {{"TAVO", "Health & Status", "Analog HK"}, {"RUMA", "Analog HK", "Health & Status"}};
    for (const auto& c : cases) {
        auto p = project(c.family);
        auto resources = std::make_shared<Resources>();
        resources->loadPacketDescriptions(p);
        // No packets are set: the definitions have to reach the caches from the descriptions
        // alone.
        resources->setUpCaches(p);
        EXPECT_FALSE(resources->presentAlert.read()) << c.family;
        const auto hk = p->hk->packetDictionary();
        ASSERT_TRUE(hk.find(c.housekeeping)) << c.family;
        EXPECT_EQ(*hk.find(c.housekeeping), *resources->packets.read().find(c.housekeeping));
        EXPECT_FALSE(hk.find(c.other)) << c.family;
        const auto history = p->commandHistory->tables();
        EXPECT_TRUE(history->packets.find(c.housekeeping)) << c.family;
        // A single entry: the history is given the housekeeping packet and no other.
        EXPECT_EQ(history->packets.entries.size(), 1u) << c.family;
        EXPECT_FALSE(history->commands.empty()) << c.family;
        EXPECT_EQ(p->hk->channels().size(), resources->hkChannels.read().size());
    }
}

// The shipped Tavo definitions read the command counters of the sample's
// status packets: every command the sample executes reaches the history with
// its sequence count and opcode, and no counter has wrapped.
TEST(ResourcesCaches, TheShippedSampleHasACommandHistory) {
#if defined(__SANITIZE_THREAD__)
    // The housekeeping pass over the whole sample writes its values from the
    // workers of the uninstrumented TBB library, so the thread checker would
    // weigh (and suppress) a report for every value: minutes, no finding.
    GTEST_SKIP() << "too slow under the thread checker";
#endif
    // Static, so the sample is imported once, when control first gets here, and stays alive to the
    // end of the program.
    static const SampleImport::Run run;
    auto p = project("TAVO", 9);
    p->instrumentClockEpoch.write(Support::Date(0.0));
    setPackets(*p, run.result.packets);
    auto resources = std::make_shared<Resources>();
    resources->loadPacketDescriptions(p);
    resources->setUpCaches(p);
    EXPECT_FALSE(resources->presentAlert.read());

    auto executed = p->commands->commandEvents();
    // Sorted by time because the sequence numbers below are counted up along this list.
    std::ranges::sort(executed, {}, &CommandEvent::instrumentTime);
    ASSERT_GT(executed.size(), 100u);
    const auto history = p->commandHistory->history();
    ASSERT_FALSE(history.empty());
    // The newest slot of a report holds the command just executed.
    std::map<int64_t, int64_t> opcodes;
    for (const auto& e : history) {
        EXPECT_FALSE(e.acceptedCountOverflow || e.executedCountOverflow || e.rejectedCountOverflow);
        // With equal counts and no rejections, the executed count of a report is also the number
        // of its newest command, which the next step depends on.
        EXPECT_EQ(e.acceptedCount, e.executedCount);
        EXPECT_EQ(e.rejectedCount, 0);
        // Older slots repeat earlier commands and are passed over. In a report with slots 5, 4 and
        // 3 and an executed count of 5, only the entry for 5 is recorded.
        if (e.sequenceCount == e.executedCount) opcodes[e.sequenceCount] = e.opCode;
    }
    // Equal sizes first, so that walking the executed commands below covers all recorded opcodes.
    ASSERT_EQ(opcodes.size(), executed.size());
    int64_t sequence = 1;
    for (const auto& command : executed) {
        ASSERT_TRUE(command.command);
        // The sample's first command has sequence number 1. A missing number would make the map
        // insert an opcode of 0, so a hole shows up as a mismatch, not as a crash.
        EXPECT_EQ(opcodes[sequence++], command.command->opCode);
    }
}

// A document of some thousands of status, event-message and other packets
// whose command slots move on: the caches set up on all cores hold what
// they hold when set up on one core.
TEST(ResourcesCaches, AllCoresSetUpWhatOneCoreSetsUp) {
    // Made once and shared by both runs, so entries can be compared by their ids and not just by
    // their values.
    std::vector<Shardmill::PacketPointer> packets;
    // Of 6000 packets, the 3000 with an even n are status packets, the 1500 with n % 4 == 1 are
    // event messages, and the other 1500 are status packets without data.
    for (uint32_t n = 0; n < 6000; ++n) {
        if (n % 2 == 0) {
            ExtractionFixtures::Status s;
            s.seconds = 1000 + n;
            s.sequenceCount = uint16_t(n % 16384);
            // Three status packets in a row share a step: n = 6, 8 and 10 all give 1 and the slots
            // 3, 2, 1. The next group moves on by one, so slots repeat within and between reports.
            // The last step is 5998 / 6 = 999, which brings the newest slot to 1001.
            const auto step = uint16_t(n / 6);
            s.sequences = {uint16_t(step + 2), uint16_t(step + 1), step};
            s.adc[0] = uint16_t(n % 4096);
            packets.push_back(ExtractionFixtures::statusPacket(s));
        } else if (n % 4 == 1) {
            ExtractionFixtures::EventMessage m;
            m.seconds = 1000 + n;
            packets.push_back(ExtractionFixtures::eventMessagePacket(m));
        } else {
            // Packets that carry no housekeeping values, mixed in so that the passes have to cope
            // with them among the good ones.
            packets.push_back(ExtractionFixtures::statusPacket({.withoutData = true}));
        }
    }
    struct SetUp {
        std::vector<Support::UUID> events;
        std::map<std::string, std::vector<HkValue>> values;
        std::vector<CommandHistoryEntry> history;
    };
    // Everything but the packets is made anew for each run, so nothing cached by the first can
    // help the second.
    auto setUp = [&](int cores) {
        SampleLoaders sample;
        auto resources = std::make_shared<Resources>(sample.loaders());
        auto p = project("TAVO", 9);
        p->instrumentClockEpoch.write(Support::Date(0.0));
        setPackets(*p, packets);
        resources->loadPacketDescriptions(p);
        // The arena limits how many threads the TBB work started inside it can use. A count of 0
        // stands for the automatic setting, which uses what the machine offers.
        tbb::task_arena arena(cores == 0 ? tbb::task_arena::automatic : cores);
        // execute returns when the set-up is done, so the caches can be read right after it.
        arena.execute([&] { resources->setUpCaches(p); });
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with
        // a result does not allow.
        EXPECT_FALSE(resources->presentAlert.read()) << cores;
        SetUp made;
        for (const auto& event : p->commands->commandEvents())
            made.events.push_back(event.id);
        // The order of the command events may depend on the threads, so the ids are sorted before
        // comparing. The history is left as it is: its order has to match too.
        std::sort(made.events.begin(), made.events.end());
        for (const auto& channel : p->hk->channels())
            if (auto values = p->hk->values(channel.key)) made.values[channel.key] = std::move(*values);
        made.history = p->commandHistory->history();
        return made;
    };
    const auto one = setUp(1), all = setUp(0);
    // One event for each of the 1500 event messages.
    EXPECT_EQ(one.events.size(), 1500u);
    EXPECT_EQ(all.events, one.events);
    ASSERT_FALSE(one.values.empty());
    // With equal sizes, finding each key of one run in the other proves that both hold the same
    // channels.
    ASSERT_EQ(all.values.size(), one.values.size());
    for (const auto& [key, values] : one.values) {
        const auto& other = all.values.at(key);
        ASSERT_EQ(other.size(), values.size()) << key;
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE(other[i].id == values[i].id && other[i].value == values[i].value &&
                        other[i].generationDate == values[i].generationDate)
                << key << " " << i;
    }
    // The slots cover the numbers from 0 to 1001, so a long history is expected; the bound guards
    // against comparing two lists that are nearly empty.
    ASSERT_GT(one.history.size(), 900u);
    ASSERT_EQ(all.history.size(), one.history.size());
    // The ids are compared in addition to the entries, so both runs must give an entry the same
    // identity as well as the same content.
    for (size_t i = 0; i < one.history.size(); ++i)
        ASSERT_TRUE(all.history[i] == one.history[i] && all.history[i].id == one.history[i].id) << i;
}
