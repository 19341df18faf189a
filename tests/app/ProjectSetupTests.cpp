/*
 * Checks how a project gets ready after its data is loaded: finding its stored spectrometer,
 * setting up SPICE, refreshing the packet time range and linking spectra to processed events.
 * Helpers build small packet stores from status and science packets, so the expected times can be
 * worked out by hand. The full set-up is run for its log and its two early ends, and the steps are
 * also called one at a time with tables of cases. Tests that run the full set-up first create a
 * sample reference database, which must live as long as the project uses it. Errors reach the
 * caller as ProjectError, while progress shows in the log and in the project's status stream.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Instruments/tables/SpectrometerTables.hpp"
#include "PacketHandler/catalogs/CatalogData.hpp"
#include "SampleImport.hpp"
#include "StorePackets.hpp"
#include "TelemetryWriter/TavoEventWriter.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/project/Project.hpp"
#include "app/project/ProjectError.hpp"
#include "events/spectrum/Spectrum.hpp"

using namespace Corvale;
using Shardmill::InstrumentType;
using Shardmill::TavoPacketType;

namespace {

// The start a project holds while no packet has set one. Being the largest double, it lies above
// the matching end of 0.0, so the pair reads as an empty range.
constexpr double noStart = std::numeric_limits<double>::max();

// The subscription lives until the function returns, so it hears what body sends and nothing
// after. An exception leaving body would lose the collected list; a caller that expects one must
// catch it inside body.
std::vector<ProjectStatus::Case> statusesDuring(Project& project, auto&& body) {
    std::vector<ProjectStatus::Case> seen;
    auto watch = project.status->sink([&](const ProjectStatus& s) { seen.push_back(s.status); });
    body();
    return seen;
}

// subSeconds counts in parts of 65535, as the range test below relies on: 32768 adds a little over
// half a second.
Shardmill::PacketPointer status(uint32_t seconds, uint16_t subSeconds = 0) {
    return StorePackets::tavo(TavoPacketType::status, {seconds, subSeconds});
}

// The channels are made from the header of the same spec, so the header has to be in place first.
// The event may yield several records; the first is enough here, since these tests look at its
// time and type.
Shardmill::PacketPointer science(uint32_t seconds, uint32_t aid) {
    TelemetryWriter::TavoEventSpec spec;
    spec.aid = aid;
    spec.seconds = seconds;
    spec.channels = TelemetryWriter::tavoTestChannels(spec.header, 3);
    return TelemetryWriter::tavoEventRecords(spec).front();
}

// The store takes its instrument type from the project at this moment, so a test for another
// family must write the family before calling this.
void setPackets(Project& project, std::vector<Shardmill::PacketPointer> packets) {
    auto store = std::make_shared<PacketHandler::PacketData>(project.instrumentType());
    store->setPackets(std::move(packets));
    project.packetData.write(store);
}

// A flight project whose spectrometer needs SPICE data.
std::shared_ptr<Project> flightProject(const std::string& family) {
    auto project = std::make_shared<Project>();
    project->spectrometerFamily.write(family);
    project->missionPhase.write(MissionPhase::flight);
    // The need for SPICE is kept on the spectrometer, not on the project, so it is set on the
    // object the project holds now.
    project->spectrometer.read()->needsSpiceData.write(true);
    return project;
}

} // namespace

TEST(ProjectSetup, RunsEveryStepAndFixesTheSpectrometerUUID) {
    SampleImport::ReferenceDatabase database;
    TestLog::LogCapture log("Project");
    auto project = std::make_shared<Project>();
    project->spectrometerVersion.write(1);
    project->instrumentClockEpoch.write(Support::Date(0.0));
    // Neither sorted nor all counted: the earliest status packet comes last and the science packet
    // at 5 s lies before it. The expected range of 10 to 30 s fails if the step trusts the packet
    // order or lets science packets in.
    setPackets(*project, {status(30), science(5, 1), status(10)});

    project->setUp({});

    // The set-up copies the uuid of the spectrometer it loaded into the project, which held a
    // different value or none until then.
    EXPECT_EQ(project->spectrometerUUID.read(), project->spectrometer.read()->uuid.read());
    EXPECT_EQ(project->spectrometer.read()->family.read(), "TAVO");
    EXPECT_EQ(project->dataStartInstrumentTime.read(), 10.0);
    EXPECT_EQ(project->dataEndInstrumentTime.read(), 30.0);
    const std::vector<std::string> steps{"Setting up project...",
                                         " (1) Setting up spectrometer...",
                                         "Loaded spectrometer does not match the project's UUID. Let's fix it.",
                                         " (2) Setting up Spice...",
                                         " (3) Updating to current project version...",
                                         " (4) Updating data time range...",
                                         " (4) Updating processed events...",
                                         "...finished project setup!"};
    // Each line is looked up on its own, so this proves that the steps were logged, not their
    // order.
    for (const auto& step : steps)
        EXPECT_TRUE(log.contains(step)) << step;
    // With the clock epoch at 0.0, instrument seconds and dates carry the same numbers.
    const auto dates = project->dataTimeRangeDates();
    ASSERT_TRUE(dates);
    EXPECT_EQ((*dates)[0], Support::Date(10.0));
    EXPECT_EQ((*dates)[1], Support::Date(30.0));

    // A second run finds the uuid matching.
    TestLog::LogCapture again("Project");
    // The first run stored the uuid in the project, so the correcting line must be missing now.
    // The new capture starts empty and cannot pick up the line of the first run.
    project->setUp({});
    EXPECT_FALSE(again.contains("Loaded spectrometer does not match the project's UUID. Let's fix it."));
}

TEST(ProjectSetup, UnknownSpectrometerEndsTheSetUpBeforeAnyOtherStep) {
    SampleImport::ReferenceDatabase database;
    Project project;
    // The sample database holds no TAVO of version 42, so the lookup in the first step fails.
    project.spectrometerVersion.write(42);
    setPackets(project, {status(10), status(20)});
    try {
        project.setUp({});
        // FAIL returns from the test at once, so the checks after the catch block run only when
        // the error was thrown.
        FAIL() << "no error";
    } catch (const ProjectError& error) {
        EXPECT_EQ(error.error(), ProjectError::ErrorType::spectrometerDoesNotExist);
        EXPECT_EQ(error.details(), "    Project's spectrometer TAVO:42 does not exits!\n    You need to create this "
                                   "instrument before you can load the project!");
        // This error starts in the set-up itself: it wraps no other error and names no thrower.
        EXPECT_FALSE(error.thrower());
        EXPECT_FALSE(error.underlyingError());
    }
    // Packets at 10 and 20 s were there to be read, so an untouched start shows that the range
    // step did not run.
    EXPECT_EQ(project.dataStartInstrumentTime.read(), noStart);
    EXPECT_FALSE(project.spectrometerUUID.read());
}

TEST(ProjectSetup, SpiceStepOnlyForFlightDataThatNeedsIt) {
    struct Case {
        const char* family;
        MissionPhase phase;
        bool needsSpice;
    };
    // Each row breaks one condition of the SPICE step: the first two the mission phase, the third
    // the spectrometer's need, and the last two the instrument, for which no default set-up
    // exists.
    const Case cases[] = {{"TAVO", MissionPhase::development, true},
                          {"TAVO", MissionPhase::simulation, true},
                          {"TAVO", MissionPhase::flight, false},
                          {"HEK", MissionPhase::flight, true},
                          {"Other", MissionPhase::flight, true}};
    for (const auto& c : cases) {
        Project project;
        project.spectrometerFamily.write(c.family);
        project.missionPhase.write(c.phase);
        project.spectrometer.read()->needsSpiceData.write(c.needsSpice);
        const auto statuses = statusesDuring(project, [&] {
            // The kernel path does not exist. Any attempt to load would end in a spiceError, as
            // the next test shows, so the absence of an exception means the step was skipped.
            EXPECT_NO_THROW(project.setUpSpice({{InstrumentType::tavo, "/nowhere/tavo.tm"}})) << c.family;
        });
        EXPECT_TRUE(statuses.empty()) << c.family;
        EXPECT_FALSE(project.spiceSetup->value()) << c.family;
    }
}

TEST(ProjectSetup, FlightDataGetsTheInstrumentsDefaultSpiceSetUp) {
    struct Case {
        const char* family;
        Project::MetaKernels table;
        Spice::SpiceObject spacecraft;
        bool articulation;
        std::optional<std::filesystem::path> metaKernel;
    };
    // The meta kernel is picked from the table by the project's own instrument. The third row
    // offers a QOR project a TAVO kernel, which must be ignored: the set-up is still made, but its
    // metaKernel stays empty.
    const Case cases[] = {
        {"QOR", {{InstrumentType::qor, "/nowhere/qor.tm"}}, Spice::SpiceObject::qorHost, true, "/nowhere/qor.tm"},
        {"QOR", {}, Spice::SpiceObject::qorHost, true, std::nullopt},
        {"QOR", {{InstrumentType::tavo, "/nowhere/tavo.tm"}}, Spice::SpiceObject::qorHost, true, std::nullopt},
        {"TAVO", {{InstrumentType::tavo, "/nowhere/tavo.tm"}}, Spice::SpiceObject::tavoHost, false, "/nowhere/tavo.tm"},
        {"RUMA", {}, Spice::SpiceObject::rumaHost, false, std::nullopt},
    };
    for (const auto& c : cases) {
        auto project = flightProject(c.family);
        std::optional<ProjectError> thrown;
        const auto statuses = statusesDuring(*project, [&] {
            // Caught inside the body so that statusesDuring can still return the statuses sent
            // before the error.
            try {
                project->setUpSpice(c.table);
            } catch (const ProjectError& error) {
                thrown = error;
            }
        });
        // The set-up is published before its kernels are loaded, so it stays on the project after
        // the load has failed. A reader has to ask isLoaded and not just whether a set-up exists.
        const auto setup = project->spiceSetup->value();
        ASSERT_TRUE(setup) << c.family;
        EXPECT_EQ(setup->spacecraft, c.spacecraft) << c.family;
        EXPECT_EQ(setup->useArticulationKernel, c.articulation) << c.family;
        EXPECT_TRUE(setup->useMetaKernel) << c.family;
        EXPECT_EQ(setup->metaKernel, c.metaKernel) << c.family;
        EXPECT_TRUE(setup->spKernels.empty() && setup->cKernels.empty() && !setup->sclkKernel) << c.family;
        // The kernels are not there: the load fails after both statuses.
        ASSERT_TRUE(thrown) << c.family;
        EXPECT_EQ(thrown->error(), ProjectError::ErrorType::spiceError);
        EXPECT_EQ(thrown->details(), "Failed to spice kernels");
        EXPECT_TRUE(thrown->underlyingError());
        EXPECT_FALSE(setup->isLoaded());
        // The closing status comes even though the load fails, so listeners that paused on the
        // first one are not left waiting.
        EXPECT_EQ(statuses,
                  (std::vector{ProjectStatus::Case::spiceDataWillChange, ProjectStatus::Case::spiceDataDidChange}))
            << c.family;
    }
}

TEST(ProjectSetup, FailedSpiceEndsTheSetUpBeforeTheDataRange) {
    SampleImport::ReferenceDatabase database;
    auto project = std::make_shared<Project>();
    project->spectrometerVersion.write(2);
    // Without the flight phase the SPICE step would be skipped and the set-up would run on to the
    // data range.
    project->missionPhase.write(MissionPhase::flight);
    setPackets(*project, {status(10), status(20)});
    // A stored definition that needs SPICE.
    auto stored = SampleImport::tavoSpectrometer();
    // A uuid of its own keeps this definition apart from the sample it is copied from; version 2
    // is what the project asks for.
    stored->uuid.write(Support::UUID());
    stored->version.write(2);
    stored->needsSpiceData.write(true);
    Instruments::upsertSpectrometer(*Instruments::Spectrometer::referenceDatabase(), stored);
    try {
        project->setUp({});
        FAIL() << "no error";
    } catch (const ProjectError& error) {
        EXPECT_EQ(error.error(), ProjectError::ErrorType::spiceError);
    }
    EXPECT_EQ(project->dataStartInstrumentTime.read(), noStart);
}

TEST(ProjectSetup, DataTimeRangeLeavesOutSciencePackets) {
    struct Case {
        const char* name;
        bool withStore;
        std::vector<Shardmill::PacketPointer> packets;
        double start, end;
    };
    // In the mixed row the science packets at 5 and 90 s lie outside the status packets on both
    // sides. The start is 20 + 32768/65535, about 20.5, and the end is 40, again from unsorted
    // packets.
    const Case cases[] = {
        {"no packet data", false, {}, noStart, 0.0},
        {"no packets", true, {}, noStart, 0.0},
        {"all science", true, {science(5, 1), science(9, 1)}, noStart, 0.0},
        {"mixed", true, {status(40), science(5, 1), status(20, 32768), science(90, 1)}, 20.0 + 32768.0 / 65535.0, 40.0},
    };
    for (const auto& c : cases) {
        Project project;
        project.instrumentClockEpoch.write(Support::Date(0.0));
        // Values that no row expects, so the rows without usable packets prove that an old range
        // is reset and not merely left alone.
        project.dataStartInstrumentTime.write(1.0);
        project.dataEndInstrumentTime.write(2.0);
        if (c.withStore) setPackets(project, c.packets);
        project.updateDataTimeRange();
        EXPECT_EQ(project.dataStartInstrumentTime.read(), c.start) << c.name;
        EXPECT_EQ(project.dataEndInstrumentTime.read(), c.end) << c.name;
        // Dates exist only for a real range. The reset pair, the largest double and 0.0, has its
        // start above its end and gives none.
        EXPECT_EQ(project.dataTimeRangeDates().has_value(), c.start < c.end) << c.name;
    }
}

TEST(ProjectSetup, EstimatedInstrumentStartFollowsTheFirstGap) {
    struct Case {
        std::vector<uint32_t> times;
        double date, clock;
    };
    // A gap of more than 100000 s marks the start: the date comes from the packet after it, the
    // clock from the packet before. In the first row 300000 - 20 is such a gap, giving 300000 and
    // 20. Without one, the first packet supplies both. The last row has two gaps, 100001 and
    // 199989 s, and the first one counts.
    const Case cases[] = {
        {{10, 20, 300000}, 300000, 20},
        {{10, 20, 30}, 10, 10},
        {{10, 100010, 100020}, 10, 10}, // exactly 100000 s is no gap
        {{10, 100011, 300000}, 100011, 10},
    };
    // An epoch other than zero shows that only the date is shifted: the first row gives the date
    // 301000 but still the clock value 20.
    const Support::Date epoch(1000.0);
    for (const auto& c : cases) {
        Project project;
        project.instrumentClockEpoch.write(epoch);
        std::vector<Shardmill::PacketPointer> packets;
        for (const auto t : c.times)
            packets.push_back(status(t));
        setPackets(project, packets);
        const auto start = project.estimatedInstrumentStart();
        ASSERT_TRUE(start) << c.times[2];
        EXPECT_EQ(start->first, epoch.addingTimeInterval(c.date)) << c.times[2];
        EXPECT_EQ(start->second, c.clock) << c.times[2];
    }
    // Epoch and packets are both present, so the missing result is due to the instrument alone.
    Project qor;
    qor.spectrometerFamily.write("QOR");
    qor.instrumentClockEpoch.write(epoch);
    setPackets(qor, {status(10)});
    EXPECT_FALSE(qor.estimatedInstrumentStart());
    Project noEpoch;
    setPackets(noEpoch, {status(10)});
    EXPECT_FALSE(noEpoch.estimatedInstrumentStart());
}

// A date needs an epoch, a time and an instrument whose clock counts from that epoch; taking away
// any of the three gives none. Here 500 + 10 gives 510. Ephemeris time has no such fallback and
// stays empty without SPICE.
TEST(ProjectSetup, DatesWithoutSpiceFollowTheInstrumentClock) {
    Project project;
    EXPECT_FALSE(project.date(10.0));
    project.instrumentClockEpoch.write(Support::Date(500.0));
    EXPECT_FALSE(project.date(std::nullopt));
    EXPECT_EQ(project.date(10.0), Support::Date(510.0));
    EXPECT_FALSE(project.ephemerisTime(10.0));
    project.spectrometerFamily.write("HEK");
    EXPECT_FALSE(project.date(10.0));
}

TEST(ProjectSetup, SpectraLinkToTheFirstEventOfTheirNumber) {
    Project project;
    const Support::UUID first, second, other;
    // Two events share the number 7, so the link has to choose; the number 8 has no spectrum and
    // the spectrum numbered 9 has no event.
    std::vector<PacketHandler::ProcessedEvent> events{
        {first, 1.0, 7, std::nullopt, {}}, {second, 2.0, 7, std::nullopt, {}}, {other, 3.0, 8, std::nullopt, {}}};
    auto catalog = std::make_shared<PacketHandler::CatalogData>(
        InstrumentType::tavo, Support::UUID(), PacketHandler::CatalogData::Parameters{}, events, 3, 0, 3,
        std::map<int64_t, int64_t>{}, std::vector<Support::UUID>{});
    project.catalogs.write({catalog});
    auto a = Events::Spectrum::make(), b = Events::Spectrum::make(), unmatched = Events::Spectrum::make();
    a->setNr(7);
    a->setInstrumentTime(100.0);
    b->setNr(7);
    b->setInstrumentTime(200.0);
    unmatched->setNr(9);
    project.spectra.write({a, b, unmatched});

    // Both spectra numbered 7 find the first event. That event can hold one spectrum, so the later
    // one in the list, b, replaces a and leaves its time of 200.0. The second event numbered 7
    // keeps its own time of 2.0.
    project.updateProcessedEvents();

    const auto& linked = catalog->events();
    EXPECT_EQ(a->processedEventUUID(), first);
    EXPECT_EQ(b->processedEventUUID(), first);
    EXPECT_EQ(linked[0].eventID(), b->uuid());
    EXPECT_EQ(linked[0].instrumentTime(), 200.0);
    EXPECT_FALSE(linked[1].eventID());
    EXPECT_EQ(linked[1].instrumentTime(), 2.0);
    EXPECT_FALSE(linked[2].eventID());
    EXPECT_FALSE(unmatched->processedEventUUID());
}

TEST(ProjectSetup, FlightSoftwareOfEachInstrument) {
    using FSW = Project::FlightSoftware;
    struct Case {
        const char* family;
        std::optional<int64_t> stored;
        std::optional<FSW> expected;
    };
    // A stored version the instrument does not know falls back to its default, as does a missing
    // one: TAVO 10 gives version9 and QOR 99 gives version10_0. RUMA gets version9 although 3 is
    // stored, and a family without flight software gives none whatever is stored.
    const Case cases[] = {
        {"TAVO", std::nullopt, Shardmill::TavoFSW::version9},
        {"TAVO", 0, Shardmill::TavoFSW::version9},
        {"TAVO", 10, Shardmill::TavoFSW::version9},
        {"TAVO", 5, Shardmill::TavoFSW::version5},
        {"QOR", std::nullopt, Shardmill::QorFSW::version10_0},
        {"QOR", 11, Shardmill::QorFSW::version10_4},
        {"QOR", 99, Shardmill::QorFSW::version10_0},
        {"RUMA", 3, Shardmill::RumaFSW::version9},
        {"HEK", 9, std::nullopt},
        {"", 9, std::nullopt},
    };
    for (const auto& c : cases) {
        Project project;
        project.spectrometerFamily.write(c.family);
        project.fswVersion.write(c.stored);
        EXPECT_EQ(project.flightSoftware(), c.expected) << c.family << " " << c.stored.value_or(-1);
    }
    EXPECT_EQ(Project::unsupportedInstrumentText(InstrumentType::hek), "Instrument HEK not supported");
    EXPECT_EQ(Project::unsupportedInstrumentText(InstrumentType::unknown), "Instrument Unknown not supported");
}

TEST(ProjectSetup, EmptyMeansNoSpectraAndNoPackets) {
    Project project;
    EXPECT_TRUE(project.isEmpty());
    // A store without packets counts as empty, just like no store at all.
    setPackets(project, {});
    EXPECT_TRUE(project.isEmpty());
    setPackets(project, {status(1)});
    EXPECT_FALSE(project.isEmpty());
    // Takes the packet away again so that the spectrum alone must make the project non-empty.
    setPackets(project, {});
    project.spectra.write({Events::Spectrum::make()});
    EXPECT_FALSE(project.isEmpty());
}
