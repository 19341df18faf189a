/*
 * Checks a settings model that edits a private copy of a project and leaves the document alone. A
 * test prepares a document, builds the model on it, drives the setters and reads the result
 * through the getters, the copy behind project(), or the project that commit hands to its
 * callback. Field edits reach the copy as they are made, but a cleared launch time does not, and
 * the SPICE set-up waits in the model until commit decides whether the copy gets it. Reading the
 * document again after the edits shows that it did not change.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "ProjectFixtures.hpp"
#include "app/project/Project.hpp"
#include "app/project/ProjectFile.hpp"
#include "app/ui/project/ProjectViewModel.hpp"

using namespace Corvale;
using Shardmill::InstrumentType;
using ProjectFixtures::science;
using ProjectFixtures::status;

namespace {

// Set-ups built from the same path compare equal, so a test can build the expected value afresh.
// The path alone tells the set-ups of these tests apart.
Spice::SpiceSetup spiceSetup(const char* metaKernel) {
    return Spice::SpiceSetup::withMetaKernel(Spice::SpiceObject::qorHost, std::filesystem::path(metaKernel));
}

// A Tavo project with every setting away from its initial value.
std::shared_ptr<Project> documentProject() {
    auto project = std::make_shared<Project>();
    project->projectName.write("Run_2031_045");
    project->projectGenerated.write(Support::Date(1000.0));
    project->projectLastChanged.write(Support::Date(2000.0));
    project->projectDescription.write("Bench run");
    project->projectExperimenter.write("A. Operator");
    project->projectProducer.write("Lab");
    project->missionPhase.write(MissionPhase::simulation);
    project->instrumentStartTime.write(Support::Date(3000.0));
    project->instrumentLaunchTime.write(12.5);
    project->instrumentClockEpoch.write(Support::Date(4000.0));
    project->projectTimeZone.write(InstrumentTimezone::met);
    project->datasetIdentifier.write(0x10);
    project->fswVersion.write(Shardmill::defaultFSWVersion(InstrumentType::tavo));
    // The SPICE set-up is set with send and read with value(), which is empty while there is none,
    // unlike the fields above with their write and read.
    project->spiceSetup->send(spiceSetup("/kernels/document.tm"));
    return project;
}

} // namespace

TEST(ProjectViewModel, EditsReachTheCopyAndNeverTheDocument) {
    auto document = documentProject();
    // Both snapshots are taken before the model exists, so the comparison after the block would
    // also show a write made by its constructor or destructor.
    const auto stored = ProjectFile::data(*document);
    const auto spice = document->spiceSetup->value();
    {
        ProjectViewModel model(document);
        EXPECT_NE(model.project(), document);
        EXPECT_EQ(model.project()->id.read(), document->id.read()) << "the copy keeps the identifier";
        // The spy starts after construction, so it counts what the setters announce and nothing
        // earlier.
        QSignalSpy changes(&model, &ProjectViewModel::modelChanged);
        model.setProjectName("Edited");
        model.setGenerated(Support::Date(1.0));
        model.setChanged(Support::Date(2.0));
        model.setProjectDescription("Other");
        model.setExperimenter("B");
        model.setProducer("C");
        model.setMissionPhase(MissionPhase::flight);
        model.setInstrumentStartTime(std::nullopt);
        model.setInstrumentLaunchTime(99.0);
        model.setClockEpoch(Support::Date(5.0));
        model.setTimeZone(InstrumentTimezone::mt);
        model.setMultipleDataSets(true);
        model.setDataSetIdentifier(0x20);
        // This text differs from the one the model holds, so it counts as a change, yet it parses
        // to no version and the copy's field becomes empty.
        model.setFswVersion("no such version");
        model.setSpiceSetup(spiceSetup("/kernels/edited.tm"));
        // Fifteen setters ran, each with a value the model did not hold yet, and each gave one
        // signal. The SPICE set-up counts as well, although the copy has not received it.
        EXPECT_EQ(changes.count(), 15);
        model.setProducer("C");
        EXPECT_EQ(changes.count(), 15) << "an unchanged value announces nothing";

        const auto& copy = *model.project();
        EXPECT_EQ(copy.projectName.read(), "Edited");
        EXPECT_EQ(copy.projectGenerated.read(), Support::Date(1.0));
        EXPECT_EQ(copy.projectLastChanged.read(), Support::Date(2.0));
        EXPECT_EQ(copy.projectDescription.read(), "Other");
        EXPECT_EQ(copy.projectExperimenter.read(), "B");
        EXPECT_EQ(copy.projectProducer.read(), "C");
        EXPECT_EQ(copy.missionPhase.read(), MissionPhase::flight);
        EXPECT_EQ(copy.instrumentStartTime.read(), std::nullopt);
        EXPECT_EQ(copy.instrumentLaunchTime.read(), 99.0);
        EXPECT_EQ(copy.instrumentClockEpoch.read(), Support::Date(5.0));
        EXPECT_EQ(copy.projectTimeZone.read(), InstrumentTimezone::mt);
        EXPECT_EQ(copy.instrumentClockTimezone.read(), InstrumentTimezone::utc) << "the clock's own zone stays";
        EXPECT_TRUE(copy.multipleDataSets.read());
        EXPECT_EQ(copy.datasetIdentifier.read(), 0x20);
        EXPECT_EQ(copy.fswVersion.read(), std::nullopt) << "a text that names no version";
        EXPECT_EQ(copy.spiceSetup->value(), spice) << "the SPICE set-up waits for OK";
    } // Cancel: the model goes with its copy
    EXPECT_EQ(ProjectFile::data(*document), stored);
    EXPECT_EQ(document->spiceSetup->value(), spice);
}

TEST(ProjectViewModel, OpensWithTheDocumentsValues) {
    auto document = documentProject();
    ProjectViewModel model(document);
    EXPECT_EQ(model.projectName(), "Run_2031_045");
    EXPECT_EQ(model.instrumentLaunchTime(), 12.5);
    EXPECT_EQ(model.timeZone(), InstrumentTimezone::met);
    EXPECT_EQ(model.dataSetIdentifier(), 0x10);
    EXPECT_EQ(model.fswVersion(), Shardmill::defaultFSWDescription(InstrumentType::tavo));
    EXPECT_EQ(model.spiceSetup(), spiceSetup("/kernels/document.tm"));

    // Without a SPICE set-up: the default one, each time with a new identifier.
    auto bare = std::make_shared<Project>();
    // Both models read the same empty project, so a difference between their set-ups comes from
    // the models themselves.
    ProjectViewModel first(bare), second(bare);
    const auto& setup = first.spiceSetup();
    EXPECT_EQ(setup.spacecraft, Spice::SpiceObject(Spice::SpiceSetup::defaultSpacecraft));
    EXPECT_TRUE(setup.useMetaKernel);
    EXPECT_FALSE(setup.useArticulationKernel);
    EXPECT_FALSE(setup.metaKernel || setup.sclkKernel || setup.leapSecondKernel || setup.articulationKernel);
    EXPECT_TRUE(setup.spKernels.empty() && setup.cKernels.empty() && setup.iKernels.empty() &&
                setup.fKernels.empty() && setup.pcKernels.empty());
    EXPECT_NE(setup.id, second.spiceSetup().id);
    // Without a flight-software version: the empty text, and none on OK.
    EXPECT_EQ(first.fswVersion(), "");
    std::shared_ptr<Project> returned;
    // The callback has run by the time commit returns; the checks below read its result at once.
    first.commit([&](std::shared_ptr<Project> copy) { returned = copy; });
    ASSERT_TRUE(returned);
    EXPECT_EQ(returned->fswVersion.read(), std::nullopt);
}

TEST(ProjectViewModel, DataSetIdentifierStaysAbsentUntilEdited) {
    struct Case {
        const char* name;
        std::optional<int64_t> stored;
        std::optional<int64_t> typed;
        int64_t shown;
        std::optional<int64_t> returned;
    };
    // A shown 0 has two meanings: no identifier at all, or an identifier of 0. Typing 0 over an
    // absent identifier must return 0, although the shown number is the same before and after, so
    // comparing values is not enough to tell whether an edit took place.
    const Case cases[] = {
        {"none, untouched", std::nullopt, std::nullopt, 0, std::nullopt},
        {"none, typed 1A", std::nullopt, 0x1A, 0, 0x1A},
        {"none, typed 0", std::nullopt, 0, 0, 0},
        {"0x10, untouched", 0x10, std::nullopt, 0x10, 0x10},
    };
    for (const auto& c : cases) {
        auto document = std::make_shared<Project>();
        document->datasetIdentifier.write(c.stored);
        ProjectViewModel model(document);
        EXPECT_EQ(model.dataSetIdentifier(), c.shown) << c.name;
        // The untouched cases skip the setter altogether, since calling it with the shown value
        // would already be an edit.
        if (c.typed) model.setDataSetIdentifier(*c.typed);
        std::shared_ptr<Project> returned;
        model.commit([&](std::shared_ptr<Project> copy) { returned = copy; });
        ASSERT_TRUE(returned) << c.name;
        EXPECT_EQ(returned->datasetIdentifier.read(), c.returned) << c.name;
        EXPECT_EQ(document->datasetIdentifier.read(), c.stored) << c.name;
    }
}

TEST(ProjectViewModel, OkKeepsTheSpiceSetUpOnlyInFlightWhenTheSpectrometerNeedsIt) {
    struct Case {
        MissionPhase phase;
        bool needsSpice;
        bool kept;
    };
    // Both conditions have to hold: the phase is flight and the spectrometer needs SPICE data. The
    // second and third cases fail on the phase, the last one on the flag.
    const Case cases[] = {
        {MissionPhase::flight, true, true},
        {MissionPhase::development, true, false},
        {MissionPhase::simulation, true, false},
        {MissionPhase::flight, false, false},
    };
    for (const auto& c : cases) {
        auto document = documentProject();
        // The flag belongs to the spectrometer, not to the project's own fields, and is set before
        // the model is built on the document.
        document->spectrometer.read()->needsSpiceData.write(c.needsSpice);
        ProjectViewModel model(document);
        // documentProject starts in the simulation phase, so the flight cases depend on this call.
        model.setMissionPhase(c.phase);
        EXPECT_EQ(model.keepsSpiceSetup(), c.kept);
        // The edit is made in the dropped cases too, so an absent set-up afterwards is the work of
        // commit.
        model.setSpiceSetup(spiceSetup("/kernels/space-tab.tm"));
        std::shared_ptr<Project> returned;
        int calls = 0;
        model.commit([&](std::shared_ptr<Project> copy) {
            returned = copy;
            ++calls;
        });
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(returned);
        if (c.kept) EXPECT_EQ(returned->spiceSetup->value(), spiceSetup("/kernels/space-tab.tm"));
        else EXPECT_EQ(returned->spiceSetup->value(), std::nullopt) << int(c.phase);
        EXPECT_EQ(document->spiceSetup->value(), spiceSetup("/kernels/document.tm"));
    }
    // Without a completion the copy is settled all the same.
    auto document = documentProject();
    ProjectViewModel model(document);
    // The project is in the simulation phase, so commit removes the set-up from the copy even with
    // no callback to hand it to.
    model.commit(nullptr);
    EXPECT_EQ(model.project()->spiceSetup->value(), std::nullopt);
}

TEST(ProjectViewModel, ClearingTheLaunchTimeKeepsTheCopysValue) {
    auto document = documentProject();
    ProjectViewModel model(document);
    // The getter reports the cleared value while the copy holds on to 12.5, so model and copy
    // differ from here on.
    model.setInstrumentLaunchTime(std::nullopt);
    EXPECT_EQ(model.instrumentLaunchTime(), std::nullopt);
    EXPECT_EQ(model.project()->instrumentLaunchTime.read(), 12.5);
}

TEST(ProjectViewModel, AssignsTheIdentifierOfThePackets) {
    struct Case {
        const char* name;
        std::vector<Shardmill::PacketPointer> packets;
        bool multiple;
        int64_t identifier;
    };
    // Only the science packets count: the status packet in the first case adds no identifier. With
    // two identifiers there is no single one to assign, so the model switches to several data sets
    // and keeps the identifier it had.
    const Case cases[] = {
        {"one AID", {science(0x1234), status(1), science(0x1234)}, false, 0x1234},
        {"two AIDs", {science(0x10), science(0x11)}, true, 0x99},
    };
    for (const auto& c : cases) {
        auto document = ProjectFixtures::projectWith(c.packets);
        // 0x99 occurs in none of the packets, so an identifier left alone can be told from an
        // assigned one.
        document->datasetIdentifier.write(0x99);
        ProjectViewModel model(document);
        model.assignDatasetIdentifier();
        EXPECT_EQ(model.multipleDataSets(), c.multiple) << c.name;
        EXPECT_EQ(model.dataSetIdentifier(), c.identifier) << c.name;
        EXPECT_EQ(document->datasetIdentifier.read(), 0x99) << c.name;
    }
}
