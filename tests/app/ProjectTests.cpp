/*
 * Checks the project as a document in memory and the TimeSetup that edits its time settings. The
 * project part covers defaults, copying between projects, which announcements it ignores, how
 * statuses compare and where the instrument clock starts. The TimeSetup part treats the set-up as
 * a working copy: it reads the project's values when built or rebound, passes real changes back
 * and announces them after they are made. Because it compares with its own copy, the order in
 * which a test builds it and writes to the project matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "StorePackets.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"

using namespace Corvale;
using Shardmill::InstrumentType;

namespace {

// Helpers of this name exist in other test files too; the unnamed namespace keeps them from
// clashing at link time. The status stream does not replay an earlier status to a new listener, so
// an empty result means that body sent nothing.
std::vector<ProjectStatus::Case> statusesDuring(Project& project, auto&& body) {
    std::vector<ProjectStatus::Case> seen;
    auto watch = project.status->sink([&](const ProjectStatus& s) { seen.push_back(s.status); });
    body();
    return seen;
}

} // namespace

TEST(Project, StartsWithTheDocumentDefaults) {
    const Project project;
    EXPECT_EQ(project.projectName.read(), "Untitled");
    EXPECT_EQ(project.projectExperimenter.read(), "");
    EXPECT_EQ(project.projectTimeZone.read(), InstrumentTimezone::utc);
    EXPECT_EQ(project.instrumentClockTimezone.read(), InstrumentTimezone::utc);
    EXPECT_EQ(project.projectDateFormat.read(), DateFormat::doyShort);
    EXPECT_EQ(project.missionPhase.read(), MissionPhase::development);
    EXPECT_EQ(project.spectrometerFamily.read(), "TAVO");
    EXPECT_EQ(project.spectrometerVersion.read(), 17);
    EXPECT_EQ(project.instrumentLaunchTime.read(), 0.0);
    // The default range has its start after its end, which marks it as empty until packets set it.
    EXPECT_GT(project.dataStartInstrumentTime.read(), project.dataEndInstrumentTime.read());
    EXPECT_FALSE(project.spiceSetup->value());
    EXPECT_EQ(project.source.read(), ProjectSource::file);
    // The second project is a temporary with the same defaults, so a differing id shows that ids
    // are made per project.
    EXPECT_NE(project.id.read(), Project().id.read());
    EXPECT_TRUE(project.spectrometer.read());
    EXPECT_FALSE(project.dataLoadTask->hasTask());
}

TEST(Project, NamesItsInstrumentByExactFamilyText) {
    struct Case {
        const char* family;
        InstrumentType instrument;
    };
    const Case cases[] = {{"TAVO", InstrumentType::tavo},    {"QOR", InstrumentType::qor},
                          {"RUMA", InstrumentType::ruma},    {"HEK", InstrumentType::hek},
                          {"tavo", InstrumentType::unknown}, {"", InstrumentType::unknown}};
    // One project serves all rows, so the type has to follow the family text at the time of the
    // call and cannot be fixed at construction. Matching is by exact case: "tavo" is unknown.
    Project project;
    for (const auto& c : cases) {
        project.spectrometerFamily.write(c.family);
        EXPECT_EQ(project.instrumentType(), c.instrument) << c.family;
    }
}

TEST(Project, UpdateCopiesContentAndSharesTheStoredObjects) {
    Project source;
    source.projectName.write("Run_1");
    source.missionPhase.write(MissionPhase::flight);
    source.instrumentClockEpoch.write(Support::Date(1000.0));
    source.fswVersion.write(9);
    source.dataStartInstrumentTime.write(5.0);
    source.packetData.write(std::make_shared<PacketHandler::PacketData>(InstrumentType::tavo));
    source.spiceSetup->send(Spice::SpiceSetup::withMetaKernel(Spice::SpiceObject::tavoHost, "/m.tm"));
    // Set to show that update leaves this flag behind, unlike the values above.
    source.isProcessing.write(true);

    Project kept;
    const auto keptID = kept.id.read();
    std::vector<std::optional<Spice::SpiceSetup>> sent;
    // This stream hands its present value to a new listener. The first entry is therefore the
    // empty set-up kept starts with, and the second is the one update sends.
    auto watch = kept.spiceSetup->sink([&](const auto& setup) { sent.push_back(setup); });
    // The flag true keeps the receiver's own id; false, further down, takes over the id of the
    // source. The copy raises no project status, so listeners are not told of single changes.
    const auto statuses = statusesDuring(kept, [&] { kept.update(source, true); });
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(kept.id.read(), keptID);
    EXPECT_EQ(kept.projectName.read(), "Run_1");
    EXPECT_EQ(kept.missionPhase.read(), MissionPhase::flight);
    EXPECT_EQ(kept.instrumentClockEpoch.read(), Support::Date(1000.0));
    EXPECT_EQ(kept.fswVersion.read(), 9);
    EXPECT_EQ(kept.dataStartInstrumentTime.read(), 5.0);
    // Equal pointers: the packet store and the spectrometer are shared, not cloned, so a later
    // change inside them shows in both projects.
    EXPECT_EQ(kept.packetData.read(), source.packetData.read());
    EXPECT_EQ(kept.spectrometer.read(), source.spectrometer.read());
    EXPECT_FALSE(kept.isProcessing.read()) << "processing state stays the project's own";
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], source.spiceSetup->value());

    Project other;
    other.update(source, false);
    EXPECT_EQ(other.id.read(), source.id.read());

    const auto copy = source.copy();
    EXPECT_EQ(copy->id.read(), source.id.read());
    EXPECT_EQ(copy->packetData.read(), source.packetData.read());
    // The list itself is copied though its elements are shared. A null entry is enough, since only
    // the length of the other list is looked at.
    copy->catalogs.modify([](auto& list) { list.push_back(nullptr); });
    EXPECT_TRUE(source.catalogs.read().empty()) << "appending to one list leaves the other";

    const auto before = source.projectName.read();
    // Source and target are the same object here; the values must survive being written from
    // themselves.
    source.update(source, false);
    EXPECT_EQ(source.projectName.read(), before);
}

TEST(Project, ReloadsOnlyItsOwnSpectrometer) {
    Project project;
    const auto statuses = statusesDuring(project, [&] {
        // Two announcements that must not lead to a reload: the right kind for a foreign uuid,
        // then the project's own uuid with another kind. A reload would show up in the statuses.
        project.referenceStatusChanged({ReferenceStatus::Case::spectrometerDidChange, Support::UUID()});
        project.referenceStatusChanged(
            {ReferenceStatus::Case::sensorDefinitionsDidChange, project.spectrometer.read()->uuid.read()});
    });
    EXPECT_TRUE(statuses.empty());
}

TEST(ProjectStatus, EqualsByCaseWhateverTheError) {
    // Two std::exception_ptr are equal only when both are null or refer to the same exception
    // object. Comparing the errors as well would make these two statuses differ, so equality looks
    // at the case alone.
    const auto a = ProjectStatus::processingError(std::make_exception_ptr(std::runtime_error("a")));
    const auto b = ProjectStatus::processingError(std::make_exception_ptr(std::logic_error("b")));
    EXPECT_EQ(a, b);
    EXPECT_NE(ProjectStatus(ProjectStatus::Case::spectraWillChange),
              ProjectStatus(ProjectStatus::Case::spectraDidChange));
    // Pins the number of this case, so that a shift in the numbering is noticed.
    EXPECT_EQ(int(ProjectStatus::Case::packetDictionariesDidChange), 41);
}

TEST(Project, StartOfTheClockComesFromTheFirstLongGap) {
    // Generation times in seconds: a gap of more than 100000 s after the second.
    Project project;
    project.instrumentClockEpoch.write(Support::Date(0.0));
    EXPECT_FALSE(project.instrumentStartFromPackets()) << "no packet store";
    project.packetData.write(std::make_shared<PacketHandler::PacketData>(InstrumentType::tavo));
    EXPECT_FALSE(project.instrumentStartFromPackets()) << "no packets";
    const auto at = [](uint32_t seconds) { return StorePackets::tavo(Shardmill::TavoPacketType::hw, {seconds, 0, 0}); };
    // Replaces the packets in the store the project already holds. From 20 to 200030 is a gap of
    // 200010 s, so the date comes from 200030 and the clock value from 20.
    project.packetData.read()->setPackets(std::vector{at(10), at(20), at(200030), at(200040)});
    const auto afterGap = project.instrumentStartFromPackets();
    ASSERT_TRUE(afterGap);
    EXPECT_EQ(afterGap->first, Support::Date(200030.0));
    EXPECT_EQ(afterGap->second, 20.0);
    // Ten seconds is no gap, so the first packet gives both the date and the clock value.
    project.packetData.read()->setPackets(std::vector{at(10), at(20)});
    EXPECT_EQ(project.instrumentStartFromPackets(), (std::pair{Support::Date(10.0), 10.0}));
    // The store still holds the same packets and the epoch is set; the family of the project alone
    // rules the result out.
    project.spectrometerFamily.write("QOR");
    EXPECT_FALSE(project.instrumentStartFromPackets());
}

// GoogleTest builds a new fixture object for each test, so every test starts with a fresh project
// that has the default settings.
class TimeSetupTest : public ::testing::Test {
  protected:
    std::shared_ptr<Project> project = std::make_shared<Project>();
};

TEST_F(TimeSetupTest, WritesEachChangeBackOnce) {
    project->projectDateFormat.write(DateFormat::dayMonthLong);
    project->instrumentLaunchTime.write(12.0);
    // Built after the two writes, because the set-up takes over the project's values at this point
    // and does not pick up later ones by itself.
    TimeSetup setup(project);
    EXPECT_EQ(setup.dateFormat(), DateFormat::dayMonthLong);
    EXPECT_EQ(setup.instrumentLaunchTime(), 12.0);

    setup.setDateFormat(DateFormat::doyLong);
    EXPECT_EQ(project->projectDateFormat.read(), DateFormat::doyLong);
    project->projectDateFormat.write(DateFormat::doyShort); // changed elsewhere
    // The set-up still holds doyLong from its last change, so this call counts as no change. The
    // doyShort written behind its back stays in the project.
    setup.setDateFormat(DateFormat::doyLong);
    EXPECT_EQ(project->projectDateFormat.read(), DateFormat::doyShort) << "an unchanged value is not written";

    // The project's launch time is a plain number with no way to say "none", so clearing it in the
    // set-up leaves the old 12.0 in the project.
    setup.setInstrumentLaunchTime(std::nullopt);
    EXPECT_EQ(project->instrumentLaunchTime.read(), 12.0);
    setup.setInstrumentLaunchTime(30.0);
    EXPECT_EQ(project->instrumentLaunchTime.read(), 30.0);

    setup.setTimeZone(InstrumentTimezone::met);
    setup.setClockEpoch(Support::Date(5.0));
    setup.setInstrumentStartTime(Support::Date(7.0));
    EXPECT_EQ(project->projectTimeZone.read(), InstrumentTimezone::met);
    EXPECT_EQ(project->instrumentClockEpoch.read(), Support::Date(5.0));
    EXPECT_EQ(project->instrumentStartTime.read(), Support::Date(7.0));
}

TEST_F(TimeSetupTest, RebindingWritesNothingAndChangesReachTheNewProject) {
    TimeSetup setup(project);
    auto other = std::make_shared<Project>();
    other->projectDateFormat.write(DateFormat::doyLong);
    // Rebinding loads the values of the new project into the set-up. Were they sent through the
    // setters while still bound, doyLong would end up in the old project.
    setup.update(other);
    EXPECT_EQ(project->projectDateFormat.read(), DateFormat::doyShort);
    EXPECT_EQ(setup.dateFormat(), DateFormat::doyLong);
    setup.setDateFormat(DateFormat::dayMonthShort);
    EXPECT_EQ(other->projectDateFormat.read(), DateFormat::dayMonthShort);
    EXPECT_EQ(project->projectDateFormat.read(), DateFormat::doyShort);
}

// The windows of a document redraw their dates on each announcement, and
// read the new settings in it.
TEST_F(TimeSetupTest, AnnouncesEachChangeOnceAfterMakingIt) {
    // Differs from the 30.0 set below, so that step is a real change.
    project->instrumentLaunchTime.write(12.0);
    TimeSetup setup(project);
    int heard = 0;
    std::optional<DateFormat> formatHeard;
    // The format is read back inside the listener: it can only be the new one if the set-up
    // changes its value before it announces.
    auto subscription = setup.changes().sink([&](const std::monostate&) {
        ++heard;
        formatHeard = setup.dateFormat();
    });
    // The order counts, since each step must change what the one before left. The toggle turns
    // doyLong into dayMonthShort, and clearing the launch time is a change only because 30.0 was
    // set first. That clearing is announced although the project does not receive it.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"date format", [&] { setup.setDateFormat(DateFormat::doyLong); }},
        {"toggle", [&] { setup.toggleDateFormat(); }},
        {"time zone", [&] { setup.setTimeZone(InstrumentTimezone::mt); }},
        {"start time", [&] { setup.setInstrumentStartTime(Support::Date(7.0)); }},
        {"launch time", [&] { setup.setInstrumentLaunchTime(30.0); }},
        {"no launch time", [&] { setup.setInstrumentLaunchTime(std::nullopt); }},
        {"clock epoch", [&] { setup.setClockEpoch(Support::Date(5.0)); }},
        {"another project", [&] { setup.update(std::make_shared<Project>()); }},
    };
    for (const auto& [name, step] : steps) {
        const int before = heard;
        // The stamp lets a reader find out that something changed without listening, so it has to
        // move along with each announcement.
        const auto stamp = setup.stamp();
        step();
        EXPECT_EQ(heard, before + 1) << name;
        EXPECT_NE(setup.stamp(), stamp) << name;
    }
    // The toggle had left dayMonthShort, so doyShort can only have come from the new project.
    EXPECT_EQ(formatHeard, DateFormat::doyShort) << "the rebinding is heard with the new project's format";

    // Puts a known zone in place after the rebinding, before the count is taken, so that setting
    // met again below is no change.
    setup.setTimeZone(InstrumentTimezone::met);
    const int before = heard;
    setup.setDateFormat(setup.dateFormat());
    setup.setTimeZone(InstrumentTimezone::met);
    setup.setInstrumentStartTime(setup.instrumentStartTime());
    setup.setInstrumentLaunchTime(setup.instrumentLaunchTime());
    setup.setClockEpoch(setup.clockEpoch());
    EXPECT_EQ(heard, before) << "values it already has are not announced";

    // The toggle that follows is a real change, so the steady count is due to the cancelled
    // subscription.
    subscription.cancel();
    setup.toggleDateFormat();
    EXPECT_EQ(heard, before);
}

TEST_F(TimeSetupTest, TogglesBetweenTheShortFormats) {
    TimeSetup setup(project);
    EXPECT_EQ(setup.dateFormatSymbol(), "calendar.circle.fill");
    setup.toggleDateFormat();
    EXPECT_EQ(setup.dateFormat(), DateFormat::dayMonthShort);
    EXPECT_EQ(setup.dateFormatSymbol(), "calendar.circle");
    setup.toggleDateFormat();
    EXPECT_EQ(setup.dateFormat(), DateFormat::doyShort);
    // The long day-of-year format is not part of the pair; toggling from it leads to the short
    // day-and-month format, not to its own long counterpart.
    setup.setDateFormat(DateFormat::doyLong);
    setup.toggleDateFormat();
    EXPECT_EQ(setup.dateFormat(), DateFormat::dayMonthShort);
}

TEST_F(TimeSetupTest, DatesWithoutLoadedSpiceFollowTheClockRules) {
    const Support::Date epoch(700000000.0);
    project->instrumentClockEpoch.write(epoch);
    // A set-up that is there but not loaded: the clock rule, no SPICE call.
    project->spiceSetup->send(Spice::SpiceSetup::withMetaKernel(Spice::SpiceObject::tavoHost, "/missing.tm"));
    struct Case {
        const char* family;
        std::optional<Support::Date> date;
    };
    const Case cases[] = {{"TAVO", epoch.addingTimeInterval(100)},
                          {"RUMA", epoch.addingTimeInterval(100)},
                          {"QOR", std::nullopt},
                          {"HEK", std::nullopt}};
    for (const auto& c : cases) {
        project->spectrometerFamily.write(c.family);
        // A new set-up for each family, bound to the project after the family was written.
        TimeSetup setup(project);
        EXPECT_EQ(setup.date(100.0), c.date) << c.family;
        EXPECT_FALSE(setup.ephemerisTime(100.0));
    }
    project->spectrometerFamily.write("TAVO");
    TimeSetup setup(project);
    EXPECT_EQ(setup.dateString(std::optional<double>(), "n/a"), "n/a");
    setup.setDateFormat(DateFormat::doyLong);
    // Compared with the set-up's own formatter, so the check is about the date, one day and half a
    // second after the epoch, and not about the text layout.
    EXPECT_EQ(setup.dateString(86400.5, "n/a"), setup.dateFormatter().string(epoch.addingTimeInterval(86400.5)));
    // Without an epoch the time 100.0 has no date, and the caller's fallback text is returned as
    // it is for a missing time.
    setup.setClockEpoch(std::nullopt);
    EXPECT_EQ(setup.dateString(100.0, "n/a"), "n/a");
}
