/*
 * Drives the SPICE inspector's model with a replaceable kernel counter and a queue in place of its
 * thread, so a test decides when posted updates run. Subscribing refreshes the texts at once on
 * the calling thread. After that, a set-up sent from another thread, or the status that SPICE data
 * changed, posts an update, and the texts stay old until the queue is run. One test uses the real
 * toolkit with a meta kernel written to a temporary file.
 */
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "app/inspectors/SpiceInspectorViewModel.hpp"
#include "app/project/Project.hpp"
#include "spice/SpiceError.hpp"

using namespace Corvale;
using Spice::SpiceKernelType;
using Spice::SpiceSetup;

namespace {

// Work posted to the model's thread, run when the test says so.
struct PostedWork {
    // Guards the queue, since work is added from the threads that change the project and taken out
    // by the test's thread.
    std::mutex mutex;
    std::deque<std::function<void()>> work;

    SpiceInspectorViewModel::Post post() {
        // The function keeps a pointer to this object, so the queue has to be declared before the
        // model and outlive it.
        return [this](std::function<void()> w) {
            std::lock_guard lock(mutex);
            work.push_back(std::move(w));
        };
    }
    // Runs the queue until it is empty and returns how many pieces ran, which the tests use to
    // count posted updates. Work posted by a running piece is run and counted in the same call.
    size_t runAll() {
        size_t n = 0;
        for (;;) {
            std::function<void()> next;
            {
                // The lock covers only the removal. Running the work under it would deadlock as
                // soon as that work posted again, because std::mutex cannot be locked twice by one
                // thread.
                std::lock_guard lock(mutex);
                if (work.empty()) return n;
                next = std::move(work.front());
                work.pop_front();
            }
            next();
            ++n;
        }
    }
};

// A set-up without a meta kernel and with empty kernel lists, for which the model shows no counts.
SpiceSetup individual() {
    return SpiceSetup(std::nullopt, Spice::SpiceObject::tavoHost, std::nullopt, std::nullopt, {}, {}, {}, {}, {},
                      std::nullopt, false, std::nullopt, false);
}

// Counts from a table; a kind missing from it fails as the toolkit does.
SpiceInspectorViewModel::KernelCount counts(std::map<SpiceKernelType, int> table, std::vector<SpiceKernelType>* asked) {
    // The table is copied into the function, but `asked` stays a pointer, so the vector must
    // outlive the model. Null turns the recording off.
    return [table, asked](SpiceKernelType kind) {
        if (asked) asked->push_back(kind);
        const auto found = table.find(kind);
        if (found == table.end()) throw std::runtime_error("SPICE(NOTLOADED)");
        return found->second;
    };
}

} // namespace

// The counts appear only with a meta kernel. They are shown even when the meta kernel has no name
// or is not loaded, because they come from the counter and not from the set-up.
TEST(SpiceInspectorViewModel, ShowsTheSetUpAndTheKernelCounts) {
    const struct {
        const char* name;
        std::optional<SpiceSetup> setup;
        bool hasSetup;
        bool usesMetakernel;
        std::string metaKernel, spk, ck, pck;
    } cases[] = {
        {"no set-up", std::nullopt, false, false, "", "", "", ""},
        {"individual kernels", individual(), true, false, "", "", "", ""},
        {"meta kernel not named", SpiceSetup::withMetaKernel(Spice::SpiceObject::tavoHost, std::nullopt), true, true,
         "Not set", "2", "-", "0"},
        {"meta kernel", SpiceSetup::withMetaKernel(Spice::SpiceObject::tavoHost, "/kernels/tavo/mission.tm"), true,
         true, "mission.tm", "2", "-", "0"},
    };
    for (const auto& c : cases) {
        auto project = std::make_shared<Project>();
        project->missionPhase.write(MissionPhase::flight);
        project->spiceSetup->send(c.setup);
        // Declared before the model, which writes to it through the counter.
        std::vector<SpiceKernelType> asked;
        PostedWork posted;
        SpiceInspectorViewModel model(project, posted.post(),
                                      counts({{SpiceKernelType::spk, 2}, {SpiceKernelType::pck, 0}}, &asked));
        model.subscribe();
        EXPECT_EQ(model.missionPhase, "Flight") << c.name;
        EXPECT_EQ(model.hasSetup, c.hasSetup) << c.name;
        EXPECT_EQ(model.isSpiceLoaded, c.hasSetup ? "No" : "") << c.name;
        EXPECT_EQ(model.usesMetakernel, c.usesMetakernel) << c.name;
        EXPECT_EQ(model.metaKernel, c.metaKernel) << c.name;
        EXPECT_EQ(model.spkNumber, c.spk) << c.name;
        // The table has no entry for ck, so the counter throws and the text is a dash. pck is
        // counted as zero and shows 0: failed and empty stay apart.
        EXPECT_EQ(model.ckNumber, c.ck) << c.name;
        EXPECT_EQ(model.pckNumber, c.pck) << c.name;
        // A failing kind does not keep the later ones from being asked.
        if (c.usesMetakernel) {
            EXPECT_EQ(asked, (std::vector{SpiceKernelType::spk, SpiceKernelType::ck, SpiceKernelType::pck})) << c.name;
        }
        // Nothing was posted, so the texts above came from the subscription itself.
        EXPECT_EQ(posted.runAll(), 0u) << c.name;
    }
}

// The toolkit's own counts of a loaded meta kernel: one kernel of each binary
// kind listed; the text kernels it lists count as none of them.
TEST(SpiceInspectorViewModel, CountsTheKernelsOfALoadedMetaKernel) {
    const std::string data = std::string(CORVALE_TEST_DATA) + "/spice/";
    // The process number keeps test programs running at the same time from overwriting each
    // other's file.
    const auto meta = std::filesystem::temp_directory_path() / ("corvale-inspector-" + std::to_string(::getpid()) + ".tm");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(meta) << "\\begindata\nKERNELS_TO_LOAD = ( '" << data << "naif0012.tls'\n  '" << data
                        << "de430sub.bsp'\n  '" << data << "vo2_swu_ck2.bc'\n  '" << data
                        << "moon_pa_de421_1900-2050.bpc'\n  '" << data << "pck00010.tpc' )\n";
    auto setup = SpiceSetup::withMetaKernel(Spice::SpiceObject::tavoHost, meta);
    // Kernels are loaded for the whole process, not for this object. They have to be unloaded at
    // the end, or they would add to the counts of later tests.
    setup.load();
    ASSERT_TRUE(setup.isLoaded());
    auto project = std::make_shared<Project>();
    project->spiceSetup->send(setup);
    PostedWork posted;
    // No counter is passed, so the model asks the toolkit itself.
    SpiceInspectorViewModel model(project, posted.post());
    model.subscribe();
    EXPECT_EQ(model.isSpiceLoaded, "Yes");
    EXPECT_EQ(model.metaKernel, meta.filename().string());
    EXPECT_EQ(model.spkNumber, "1");
    EXPECT_EQ(model.ckNumber, "1");
    EXPECT_EQ(model.pckNumber, "1");
    setup.unload();
    std::filesystem::remove(meta);
}

// Changes made on another thread reach the texts only through `post`, and
// only while subscribed.
TEST(SpiceInspectorViewModel, FollowsTheProjectThroughPostedUpdatesWhileSubscribed) {
    // Each change is made on a thread that is joined before the check, so its work is already
    // queued and the result does not depend on timing.
    auto project = std::make_shared<Project>();
    PostedWork posted;
    SpiceInspectorViewModel model(project, posted.post(), counts({}, nullptr));
    int changes = 0;
    // Set before subscribing, because the first refresh already calls it, exactly once.
    model.onChange = [&] { ++changes; };
    model.subscribe();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(model.hasSetup);

    std::thread([&] { project->spiceSetup->send(individual()); }).join();
    // Still the old text although the project has changed: the other thread only queued the
    // update.
    EXPECT_FALSE(model.hasSetup);
    EXPECT_EQ(posted.runAll(), 1u);
    EXPECT_TRUE(model.hasSetup);

    // Statuses other than spiceDataDidChange change nothing; that one reads the current set-up again.
    project->missionPhase.write(MissionPhase::simulation);
    std::thread([&] {
        // Neither these two statuses nor the new mission phase post anything. The phase shows up
        // only after the next status makes the model read the project again.
        project->status->send(ProjectStatus::Case::spiceDataWillChange);
        project->status->send(ProjectStatus::Case::projectDidChange);
    }).join();
    EXPECT_EQ(posted.runAll(), 0u);
    std::thread([&] { project->status->send(ProjectStatus::Case::spiceDataDidChange); }).join();
    EXPECT_EQ(posted.runAll(), 1u);
    EXPECT_EQ(model.missionPhase, "Simulation");

    // Unsubscribed, it keeps its texts; a new subscription refreshes at once.
    model.unsubscribe();
    project->spiceSetup->send(std::nullopt);
    project->status->send(ProjectStatus::Case::spiceDataDidChange);
    // Nothing is queued after unsubscribing, so the removed set-up goes unnoticed until the model
    // subscribes again.
    EXPECT_EQ(posted.runAll(), 0u);
    EXPECT_TRUE(model.hasSetup);
    model.subscribe();
    EXPECT_FALSE(model.hasSetup);
}

// The model is destroyed with an update still in the queue. Running that update must not touch the
// model, so it has to find out that the model is gone.
TEST(SpiceInspectorViewModel, WorkPostedBeforeTheModelWentDoesNothing) {
    auto project = std::make_shared<Project>();
    PostedWork posted;
    {
        SpiceInspectorViewModel model(project, posted.post(), counts({}, nullptr));
        model.subscribe();
        model.unsubscribe();
        model.subscribe();
        // The model was subscribed twice with a break between. One change gives one piece of work,
        // not two, so the first subscription was really ended.
        std::thread([&] { project->spiceSetup->send(individual()); }).join();
    }
    EXPECT_EQ(posted.runAll(), 1u);
}
