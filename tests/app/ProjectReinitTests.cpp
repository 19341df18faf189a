/*
 * Checks how a live project takes over the values of an edited one through reinit: which values
 * are copied, which stay, and which statuses are sent on the way. A sink records the statuses in
 * order while the call runs, so the tests can compare whole sequences, also when loading Spice
 * data fails.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "app/project/Project.hpp"
#include "app/project/ProjectError.hpp"

using namespace Corvale;
using S = ProjectStatus::Case;

namespace {

// The subscription is held in watch until body has run, and it is declared after the list it fills
// so that it is destroyed first. An exception leaving body would lose the list, so a body that may
// throw has to catch inside.
std::vector<S> statusesDuring(Project& project, auto&& body) {
    std::vector<S> seen;
    auto watch = project.status->sink([&](const ProjectStatus& s) { seen.push_back(s.status); });
    body();
    return seen;
}

} // namespace

TEST(ProjectReinit, AnnouncesWhatChanged) {
    struct Case {
        const char* name;
        void (*edit)(Project&);
        std::vector<S> statuses;
    };
    // A changed name is copied without a status, whereas a clock epoch sends just the closing one.
    // Mission phase and Spice set-up get a pair around the change. A spectrometer version has its
    // own pair, followed by the closing project status with no opening one.
    const Case cases[] = {
        {"name only", [](Project& p) { p.projectName.write("Renamed"); }, {}},
        {"mission phase",
         [](Project& p) { p.missionPhase.write(MissionPhase::simulation); },
         {S::projectWillChange, S::projectDidChange}},
        {"clock epoch", [](Project& p) { p.instrumentClockEpoch.write(Support::Date(5.0)); }, {S::projectDidChange}},
        {"launch time", [](Project& p) { p.instrumentLaunchTime.write(1e-9); }, {S::projectDidChange}},
        {"spectrometer version",
         [](Project& p) { p.spectrometerVersion.write(3); },
         {S::spectrometerWillChange, S::spectrometerDidChange, S::projectDidChange}},
        {"spice set-up",
         [](Project& p) { p.spiceSetup->send(Spice::SpiceSetup::withMetaKernel(Spice::SpiceObject::tavoHost, "/m")); },
         {S::projectWillChange, S::projectDidChange}},
    };
    for (const auto& c : cases) {
        Project live, edited;
        // Brings the edited project in line with the live one first, so that the single edit is
        // the difference that reinit finds.
        edited.update(live, false);
        c.edit(edited);
        const auto statuses = statusesDuring(live, [&] { live.reinit(edited, {}); });
        EXPECT_EQ(statuses, c.statuses) << c.name;
        EXPECT_EQ(live.projectName.read(), edited.projectName.read()) << c.name;
        EXPECT_EQ(live.missionPhase.read(), edited.missionPhase.read()) << c.name;
        EXPECT_EQ(live.instrumentClockEpoch.read(), edited.instrumentClockEpoch.read()) << c.name;
        EXPECT_EQ(live.spectrometerVersion.read(), edited.spectrometerVersion.read()) << c.name;
        EXPECT_EQ(live.spiceSetup->value(), edited.spiceSetup->value()) << c.name;
    }
}

TEST(ProjectReinit, KeepsIdentityVersionsAndData) {
    Project live, edited;
    const auto id = live.id.read();
    live.projectBuild.write("12");
    edited.projectBuild.write("99");
    // Multiple data sets and packet data differ here but must not be taken over, whereas software
    // version and data set identifier, set next to them, must be.
    edited.multipleDataSets.write(true);
    edited.fswVersion.write(7);
    edited.datasetIdentifier.write(3);
    edited.packetData.write(std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo));
    live.reinit(edited, {});
    EXPECT_EQ(live.id.read(), id);
    EXPECT_EQ(live.projectBuild.read(), "12");
    EXPECT_FALSE(live.multipleDataSets.read());
    EXPECT_FALSE(live.packetData.read());
    EXPECT_EQ(live.fswVersion.read(), 7);
    EXPECT_EQ(live.datasetIdentifier.read(), 3);
}

TEST(ProjectReinit, FailedSpiceIsReportedAfterTheCopies) {
    Project live, edited;
    // Marks the spectrometer as needing Spice data before the edited project is updated from the
    // live one; together with a path that leads nowhere this makes the load fail.
    live.spectrometer.read()->needsSpiceData.write(true);
    edited.update(live, false);
    edited.missionPhase.write(MissionPhase::flight);
    edited.projectName.write("Flight");
    std::optional<ProjectError> thrown;
    const auto statuses = statusesDuring(live, [&] {
        try {
            live.reinit(edited, {{Shardmill::InstrumentType::tavo, "/nowhere/tavo.tm"}});
        } catch (const ProjectError& error) {
            thrown = error;
        }
    });
    ASSERT_TRUE(thrown);
    EXPECT_EQ(thrown->error(), ProjectError::ErrorType::spiceError);
    EXPECT_EQ(thrown->details(), "Failed to load Spice data");
    // The number is part of the expected text, so this line has to follow the thrower text that
    // reinit reports.
    EXPECT_EQ(thrown->thrower(), "Project.reinit(from:using:):90");
    EXPECT_TRUE(thrown->underlyingError());
    // The error reaches the caller after the values are copied and both closing statuses are sent,
    // so observers are not left waiting in the middle of a change. Nothing is rolled back.
    EXPECT_EQ(live.projectName.read(), "Flight");
    EXPECT_EQ(statuses,
              (std::vector{S::projectWillChange, S::spiceDataWillChange, S::spiceDataDidChange, S::projectDidChange}));
}
