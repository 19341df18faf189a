/*
 * Builds projects from a sample run with makeProject and checks what the packets, the events, the
 * accountability product and the set-up each leave in the project. The run is set up once and
 * shared by the suite, so tests copy its set-up or its events before changing them, while each
 * test gets a reference database of its own. Calls with empty packet and event lists show what
 * comes from the set-up alone. The last test starts from a finished project and follows the
 * statuses it sends while its spectrometer definition is reloaded.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Instruments/spectrometer/SpectrometerError.hpp"
#include "PacketHandler/errors/PacketDataError.hpp"
#include "SampleImport.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Shardmill/tavo/science/TavoEventPacketData.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/project/Project+PacketHandler.hpp"
#include "app/project/ProjectFile.hpp"
#include "events/spectrum/Spectrum.hpp"

using namespace Corvale;

namespace {

// gtest builds a new fixture object for every test, so the run is static and made once, while the
// database member is built before each test body and destroyed after it. The run has to be treated
// as read only, since a change would reach the tests that follow.
class ImportProjectTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { sample = new SampleImport::Run(); }
    static void TearDownTestSuite() {
        delete sample;
        sample = nullptr;
    }
    static SampleImport::Run* sample;
    SampleImport::ReferenceDatabase database;
};

SampleImport::Run* ImportProjectTest::sample = nullptr;

} // namespace

TEST_F(ImportProjectTest, TheSampleBecomesAProjectWithOneSpectrumPerEventInOrder) {
    const auto& events = sample->result.events;
    // The count belongs to the sample: if it is split into events differently, the test stops
    // here, before the checks per event.
    ASSERT_EQ(events.size(), 57u);
    auto setup = sample->setup;
    setup.missionPhase = PacketHandler::MissionPhase::simulation;
    setup.instrumentTimezone = PacketHandler::InstrumentTimezone::met;
    // With the epoch at 1000, an event at instrument time 25 must be dated 1025. The checks below
    // add the same 1000 to event and packet times.
    setup.instrumentEpoch = Support::Date(1000.0);
    const auto packets = sample->result.packets;
    const auto project = makeProject(packets, events, {}, std::nullopt, setup);

    EXPECT_EQ(project->projectName.read(), "Sample_2023_045_12_30_05");
    EXPECT_EQ(project->source.read(), ProjectSource::file);
    EXPECT_EQ(project->fswVersion.read(), 9);
    EXPECT_EQ(project->missionPhase.read(), MissionPhase::simulation);
    EXPECT_EQ(project->projectTimeZone.read(), InstrumentTimezone::met);
    EXPECT_EQ(project->instrumentClockEpoch.read(), Support::Date(1000.0));
    EXPECT_EQ(project->spectrometerFamily.read(), "TAVO");
    EXPECT_EQ(project->spectrometer.read()->numberOfGainStages(), 3u);
    EXPECT_FALSE(project->spectrometerUUID.read());
    ASSERT_TRUE(project->packetData.read());
    EXPECT_EQ(project->packetData.read()->numberOfPackets(), packets.size());
    // Comparing the two smart pointers compares addresses, so a packet with equal contents would
    // not pass.
    EXPECT_EQ(project->packetData.read()->packets()[0], packets[0]) << "the packets themselves, not copies";

    const auto spectra = project->spectra.read();
    ASSERT_EQ(spectra.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        // A cast to a reference throws std::bad_cast when the event is of another type, so such an
        // event fails the test instead of being skipped.
        const auto& content = dynamic_cast<const Shardmill::DustEventContent&>(*events[i]);
        EXPECT_EQ(spectra[i]->uuid(), content.uuid) << i;
        EXPECT_EQ(spectra[i]->eventTime().date(), Support::Date(1000.0 + content.instrumentTime)) << i;
        EXPECT_FALSE(spectra[i]->rawAmplitudes().empty()) << i;
    }

    // The data range is that of the packets' own generation times.
    double lowest = packets[0]->packetGenerationTime(), highest = lowest;
    // The scan takes in every packet, not just the first and the last, so the expected range does
    // not rest on the packets being in time order.
    for (const auto& packet : packets) {
        lowest = std::min(lowest, packet->packetGenerationTime());
        highest = std::max(highest, packet->packetGenerationTime());
    }
    EXPECT_EQ(project->dataStartInstrumentTime.read(), lowest);
    EXPECT_EQ(project->dataEndInstrumentTime.read(), highest);
    // The clock start from the packets replaces the date in the name.
    EXPECT_EQ(project->instrumentStartTime.read(), Support::Date(1000.0 + packets[0]->packetGenerationTime()));
    // The launch time is the bare generation time without the epoch: a first packet at 50 gives a
    // start date of 1050 but a launch time of 50.
    EXPECT_EQ(project->instrumentLaunchTime.read(), packets[0]->packetGenerationTime());
    EXPECT_FALSE(project->adp.read());
    // Without an ADP the data set is the one AID of the sample's science packets.
    std::optional<int64_t> aid;
    for (const auto& packet : packets)
        if (const auto* science = dynamic_cast<const Shardmill::TavoEventPacketData*>(packet.get()))
            aid = science->aid();
    // Without a science packet the expected value would be empty and could match an empty
    // identifier, so the test stops here first.
    ASSERT_TRUE(aid);
    EXPECT_EQ(project->datasetIdentifier.read(), aid);
    EXPECT_FALSE(project->multipleDataSets.read());

    // And the whole project survives its document.
    const auto back = ProjectFile::project(ProjectFile::data(*project));
    // An assertion, because a shorter list would send index 7 and the loop below past its end.
    ASSERT_EQ(back->spectra.read().size(), spectra.size());
    EXPECT_EQ(back->spectra.read()[7]->uuid(), spectra[7]->uuid());
    EXPECT_EQ(back->spectra.read()[7]->rawAmplitudes(), spectra[7]->rawAmplitudes());
    // Comparing the JSON covers everything a spectrum encodes, beyond the uuid and amplitudes
    // checked above.
    for (size_t i = 0; i < spectra.size(); ++i)
        EXPECT_EQ(Support::JSONEncoder().encode(*back->spectra.read()[i]), Support::JSONEncoder().encode(*spectra[i]))
            << "spectrum " << i << " as it was saved";
    EXPECT_EQ(back->packetData.read()->numberOfPackets(), packets.size());
}

TEST_F(ImportProjectTest, AnADPNamesTheDataSetAndAnEmptyRunKeepsTheDefaults) {
    Shardmill::AccountabilityDataProduct adp;
    adp.aid = 48879;
    // The capture has to exist before makeProject runs, as the expected line is logged during that
    // call. It shows the aid as eight hex digits: 48879 is 0xBEEF, padded to 0000BEEF.
    TestLog::LogCapture log("Project+PacketHandler", spdlog::level::info);
    auto setup = sample->setup;
    // The name has a doubled underscore, while the expected date below is taken from the name with
    // a single one. Both must give the same date.
    setup.projectName = "Run__2031_045_12_30_05";
    const auto project = makeProject({}, {}, {}, adp, setup);
    EXPECT_EQ(project->datasetIdentifier.read(), 48879);
    EXPECT_FALSE(project->multipleDataSets.read());
    ASSERT_TRUE(project->adp.read());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"AID: 0000BEEF"}));
    // No packets: no clock start, so the date of the name stands; no data range.
    EXPECT_EQ(project->instrumentStartTime.read(), startTime(std::string("Run_2031_045_12_30_05")));
    // An empty range is kept as a start above the end, so code using the range has to compare the
    // two first.
    EXPECT_GT(project->dataStartInstrumentTime.read(), project->dataEndInstrumentTime.read());
    EXPECT_TRUE(project->spectra.read().empty());
}

TEST_F(ImportProjectTest, FailsWhenTheDefinitionOrASpectrumCannotBeHad) {
    auto setup = sample->setup;
    // The reference database has no definition for version 2, so makeProject throws even with no
    // packets or events to convert.
    setup.instrumentVersion = 2;
    EXPECT_THROW(makeProject({}, {}, {}, std::nullopt, setup), Instruments::SpectrometerError);
    struct Other : Shardmill::InstrumentEventContent {
        Shardmill::InstrumentType instrumentType() const override { return Shardmill::InstrumentType::qor; }
        void encode(Support::Encoder&) const override {}
    };
    auto events = sample->result.events;
    // The foreign event goes last, behind events that do convert: one event without a spectrum
    // fails the whole project and is not dropped quietly.
    events.push_back(std::make_shared<Other>());
    try {
        makeProject(sample->result.packets, events, {}, std::nullopt, sample->setup);
        FAIL() << "an event of another family has no spectrum";
    } catch (const PacketHandler::PacketDataError& error) {
        EXPECT_EQ(error.errorCase(), PacketHandler::PacketDataError::Case::undefinedEvent);
    }
}

TEST_F(ImportProjectTest, ASpectrometerNoticeReloadsTheProjectsDefinition) {
    const auto project = makeProject({}, {}, {}, std::nullopt, sample->setup);
    const auto spectrometer = project->spectrometer.read();
    // The callback holds this vector by reference, so it is declared before the subscription and
    // destroyed after it.
    std::vector<ProjectStatus::Case> seen;
    auto watch = project->status->sink([&](const ProjectStatus& s) { seen.push_back(s.status); });
    // Nothing waits between this call and the check, so both statuses must have been sent by the
    // time it returns.
    project->referenceStatusChanged({ReferenceStatus::Case::spectrometerDidChange, spectrometer->uuid.read()});
    EXPECT_EQ(seen,
              (std::vector{ProjectStatus::Case::spectrometerWillChange, ProjectStatus::Case::spectrometerDidChange}));
    EXPECT_EQ(project->spectrometerUUID.read(), spectrometer->uuid.read());
    EXPECT_EQ(project->spectrometerFamily.read(), "TAVO");

    // A definition the database no longer holds: the error, no "did", the identity kept.
    seen.clear();
    const auto before = project->spectrometerUUID.read();
    // Changing the version on the definition makes its lookup fail while the uuid stays the same.
    // The "will" status goes out before the failure, so a watcher must cope with a "will" that no
    // "did" follows.
    spectrometer->version.write(99);
    EXPECT_THROW(project->reloadSpectrometer(spectrometer->uuid.read()), Instruments::SpectrometerError);
    EXPECT_EQ(seen, (std::vector{ProjectStatus::Case::spectrometerWillChange}));
    EXPECT_EQ(project->spectrometerUUID.read(), before);
    EXPECT_EQ(project->spectrometerVersion.read(), 1);
}
