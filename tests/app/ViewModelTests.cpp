/*
 * Drives the view models by hand, with time, the main queue and the answers of database checks all
 * under the test's control. A mouse action goes into mouseClickAction, waits on the scheduler
 * until it has settled, and then reaches the active interaction through the main queue. Tests
 * therefore advance the clock first and, where the queue is held back, run it afterwards. The
 * synchronize test works in the same spirit: it holds the answers and gives them out of order.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <stdexcept>

#include "Support/core/concurrency/CancellationError.hpp"
#include "Support/core/concurrency/MainQueue.hpp"
#include "app/models/HKTrendsPlotViewModel.hpp"
#include "app/models/HaldenSynchronize.hpp"
#include "app/models/PacketDataItem.hpp"
#include "app/project/Project.hpp"

using namespace Corvale;
using Action = MousePlotAction::Action;

namespace {

// A scheduler on a clock the test moves.
struct ManualScheduler : DelayScheduler {
    double now = 0;
    // Keyed by due time; tasks due at the same moment keep the order in which they were added.
    std::multimap<double, std::function<void()>> tasks;
    void after(double seconds, std::function<void()> task) override { tasks.emplace(now + seconds, std::move(task)); }
    void advance(double seconds) {
        now += seconds;
        // The small tolerance lets a task run when rounding in the summed times leaves now a hair
        // below its due time.
        while (!tasks.empty() && tasks.begin()->first <= now + 1e-12) {
            auto task = std::move(tasks.begin()->second);
            // The task is moved out and erased before it runs, because it may schedule another and
            // so change what begin() refers to. As now has already moved to the end of the step,
            // such a new task counts its delay from there.
            tasks.erase(tasks.begin());
            task();
        }
    }
};

// The main queue as a list the test runs when it likes.
struct QueuedMain {
    // Declared before the override, so the list outlives the redirection that writes to it. The
    // override captures this, so the object must stay where it was made.
    std::deque<std::function<void()>> tasks;
    Support::MainQueue::Override override{[this](std::function<void()> task) { tasks.push_back(std::move(task)); },
                                          [] { return true; }};
    void run() {
        // Tasks that a running task adds are also run before this returns.
        while (!tasks.empty()) {
            auto task = std::move(tasks.front());
            tasks.pop_front();
            task();
        }
    }
};

struct RecordingInteraction : PlotInteraction {
    std::vector<std::pair<double, double>> clicks;
    std::vector<int> panels;
    std::function<void(HKTrendsPlotInteractionContext&)> onClick;
    void click(HKTrendsPlotInteractionContext& context, double x, double y) override {
        clicks.emplace_back(x, y);
        panels.push_back(context.panel);
        // The click is recorded before the hook runs, so it counts whatever the hook does with the
        // context.
        if (onClick) onClick(context);
    }
};

struct PlotFixture {
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<HKTrendsPlotViewModel> model = HKTrendsPlotViewModel::make(scheduler);
    std::shared_ptr<RecordingInteraction> interaction = std::make_shared<RecordingInteraction>();
    PlotFixture() {
        model->activeInteraction = interaction;
        // The 2 is the panel number that the interaction later sees in its context.
        model->pannel = HKTrendsPlotViewModel::Panel{7, 2};
    }
    void send(Action action, double x = 0, double y = 0) { model->mouseClickAction.send({action, {x, y}}); }
};

} // namespace

TEST(HKTrendsPlotViewModel, StartsEmpty) {
    const auto model = HKTrendsPlotViewModel::make(std::make_shared<ManualScheduler>());
    EXPECT_FALSE(model->isTracking());
    EXPECT_FALSE(model->mouseClickDataValue());
    EXPECT_EQ(model->windowTitle(), "");
    EXPECT_EQ(model->rightClickPoint, (PlotPoint{0, 0}));
    EXPECT_FALSE(model->activeInteraction);
}

// A click goes out only when a mouse-up is followed by 0.05 s without another action. A mouse-up
// at 0 is cancelled by the mouse-down at 0.03, while a mouse-up at 0.01 after a mouse-down at 0 is
// delivered once.
TEST(HKTrendsPlotViewModel, DeliversOnlySettledMouseUps) {
    struct Step {
        double at;
        Action action;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        size_t delivered;
    };
    const Case cases[] = {
        {"mouse-down then mouse-up within 0.05 s", {{0, Action::mouseDown}, {0.01, Action::mouseUp}}, 1},
        {"mouse-up then another action within 0.05 s", {{0, Action::mouseUp}, {0.03, Action::mouseDown}}, 0},
        {"two settled mouse-ups", {{0, Action::mouseUp}, {0.2, Action::mouseUp}}, 2},
        {"mouse-down alone", {{0, Action::mouseDown}}, 0},
        {"right mouse actions", {{0, Action::rightMouseDown}, {0.2, Action::rightMouseUp}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlotFixture f;
        for (const auto& step : c.steps) {
            // Step times are absolute but advance takes a difference: for steps at 0 and 0.2 the
            // clock moves by 0 and then by 0.2.
            f.scheduler->advance(step.at - f.scheduler->now);
            f.send(step.action, 3.5, -1.25);
        }
        // One more second lets the last action settle; without it a final mouse-up would still be
        // waiting.
        f.scheduler->advance(1.0);
        EXPECT_EQ(f.interaction->clicks.size(), c.delivered);
        for (const auto& click : f.interaction->clicks)
            EXPECT_EQ(click, (std::pair{3.5, -1.25}));
        for (int panel : f.interaction->panels)
            EXPECT_EQ(panel, 2);
    }
}

TEST(HKTrendsPlotViewModel, ClickNeedsAnInteractionAndAPanel) {
    PlotFixture withoutInteraction, withoutPanel;
    withoutInteraction.model->activeInteraction.reset();
    withoutPanel.model->pannel.reset();
    for (auto* f : {&withoutInteraction, &withoutPanel}) {
        f->send(Action::mouseUp);
        f->scheduler->advance(1.0);
    }
    // Only this recorder can be checked. The other fixture's recorder was detached from its model,
    // so for that case the test shows just that the click passes without harm.
    EXPECT_TRUE(withoutPanel.interaction->clicks.empty());
}

TEST(HKTrendsPlotViewModel, InteractionRunsInALaterTurnAndOutlivesTheModel) {
    // Made before the fixture, so the main queue stays redirected until the model is gone.
    QueuedMain main;
    PlotFixture f;
    f.interaction->onClick = [](HKTrendsPlotInteractionContext& context) {
        context.setWindowTitle("Mark End of New Time Range...");
        context.setIsTracking(true);
    };
    f.send(Action::mouseUp, 1, 2);
    f.scheduler->advance(0.05);
    EXPECT_TRUE(f.interaction->clicks.empty()); // queued, not yet run
    main.run();
    ASSERT_EQ(f.interaction->clicks.size(), 1u);
    EXPECT_EQ(f.model->windowTitle(), "Mark End of New Time Range...");
    EXPECT_TRUE(f.model->isTracking());

    f.send(Action::mouseUp, 4, 5);
    f.scheduler->advance(0.05);
    // The test's reference to the model is dropped while the second click is still queued. The
    // click must arrive all the same, so the queued task cannot depend on that reference.
    f.model.reset();
    main.run();
    ASSERT_EQ(f.interaction->clicks.size(), 2u);
    EXPECT_EQ(f.interaction->clicks[1], (std::pair{4.0, 5.0}));
}

namespace {

// A check whose answers the test gives, in any order.
struct PendingChecks : DatabaseAccessCheck {
    // Kept in the order the checks were made, so the index tells which check is being answered.
    std::vector<std::function<void(bool)>> answers;
    void canAccessDatabase(std::function<void(bool)> answer) override { answers.push_back(std::move(answer)); }
};

} // namespace

TEST(HaldenSynchronize, KeepsTheAnswerOfTheLatestCheck) {
    auto setting = std::make_shared<HaldenSynchronize::AccountSetting>(std::nullopt);
    auto checks = std::make_shared<PendingChecks>();
    auto synchronize = HaldenSynchronize::make(std::nullopt, setting, checks);
    ASSERT_EQ(checks->answers.size(), 1u); // the setting's value on subscription
    EXPECT_FALSE(synchronize->canSynchronize());
    checks->answers[0](true);
    EXPECT_TRUE(synchronize->canSynchronize());

    setting->send(Support::UUID());
    setting->send(Support::UUID());
    ASSERT_EQ(checks->answers.size(), 3u);
    // The newest check is answered first, so the late true for answers[1] would overwrite this
    // false if answers were not matched to their check.
    checks->answers[2](false);
    EXPECT_FALSE(synchronize->canSynchronize());
    // The older check answers late: its answer is stale.
    checks->answers[1](true);
    EXPECT_FALSE(synchronize->canSynchronize());

    const std::weak_ptr<HaldenSynchronize> held = synchronize;
    synchronize.reset();
    // The stored answers may hold references too; clearing them leaves the subscription as the one
    // thing that can keep the object alive.
    checks->answers.clear();
    EXPECT_FALSE(held.expired()); // the subscription keeps it
    // lock() gives a temporary owner that lasts to the end of this statement, so the object
    // survives the call and is gone by the next line.
    held.lock()->stopObserving();
    EXPECT_TRUE(held.expired());
}

TEST(PacketDataItem, NamesTheRowAfterItsElement) {
    PacketDataItem item;
    EXPECT_EQ(item.name(), "");
    // The spaces around the name must come through untrimmed.
    item.packetDataElement.name = " cmdOp1 ";
    EXPECT_EQ(item.name(), " cmdOp1 ");
}
