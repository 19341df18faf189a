/*
 * Checks how a tree of Progress objects adds up and how cancellation runs through it. A child is
 * made with a parent and a share of the parent's units; its fraction counts against that share
 * until it finishes. Cancelling a parent reaches children it has and those made later, and an
 * observer of the parent also hears changes made in its children.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Support/core/concurrency/Progress.hpp"

using Support::Progress;

TEST(Progress, FractionCountsChildrenByTheirPendingUnits) {
    auto overall = Progress::make(10);
    auto file = Progress::make(200, overall, 4);
    auto other = Progress::make(50, overall, 6);
    EXPECT_EQ(overall->fractionCompleted(), 0);
    // Half of file is worth 2 of the 10 units, giving 0.2. Half of other adds 3, giving 0.5. Once
    // file is finished, 4 + 3 units give 0.7.
    file->setCompletedUnitCount(100);
    EXPECT_DOUBLE_EQ(overall->fractionCompleted(), 0.2);
    other->setCompletedUnitCount(25);
    EXPECT_DOUBLE_EQ(overall->fractionCompleted(), 0.5);
    file->setCompletedUnitCount(200); // finished: its 4 units become the parent's own
    // Only finished shares enter this count: the half of other shows in the fraction but not here.
    EXPECT_EQ(overall->completedUnitCount(), 4);
    EXPECT_DOUBLE_EQ(overall->fractionCompleted(), 0.7);
    EXPECT_EQ(overall->localizedDescription(), "70% completed");
    other->advance(25);
    EXPECT_TRUE(overall->isFinished());
    EXPECT_DOUBLE_EQ(overall->fractionCompleted(), 1.0);

    // Grandchildren reach the top; an indeterminate progress counts 0.
    auto top = Progress::make(2);
    auto middle = Progress::make(4, top, 2);
    auto leaf = Progress::make(10, middle, 2);
    // 5 of 10 is half of 2 units, so 1 of 4 in middle; middle holds both units of top, which
    // therefore shows the same 0.25.
    leaf->setCompletedUnitCount(5);
    EXPECT_DOUBLE_EQ(middle->fractionCompleted(), 0.25);
    EXPECT_DOUBLE_EQ(top->fractionCompleted(), 0.25);
    EXPECT_TRUE(Progress::make()->isIndeterminate());
    EXPECT_EQ(Progress::make()->fractionCompleted(), 0);
}

TEST(Progress, CancellationReachesChildrenAndRunsTheHandlerOnce) {
    auto parent = Progress::make(2);
    auto child = Progress::make(1, parent, 1);
    int handled = 0;
    // The handler runs outside the progress's lock: it may read the progress.
    child->setCancellationHandler([&] {
        ++handled;
        EXPECT_TRUE(child->isCancelled());
        EXPECT_EQ(child->fractionCompleted(), 0.0);
    });
    parent->cancel();
    parent->cancel();
    EXPECT_TRUE(child->isCancelled());
    EXPECT_EQ(handled, 1);
    auto late = Progress::make(1, parent, 1);
    EXPECT_TRUE(late->isCancelled());
    bool lateHandler = false;
    // The progress is already cancelled, so the handler runs within this call.
    late->setCancellationHandler([&] { lateHandler = true; });
    EXPECT_TRUE(lateHandler);
}

TEST(Progress, ObserversAndManyThreads) {
    auto overall = Progress::make(8);
    std::atomic<int> notifications{0};
    auto observation = overall->observe([&](const Progress& p) {
        EXPECT_LE(p.fractionCompleted(), 1.0);
        notifications.fetch_add(1);
    });
    {
        std::vector<std::jthread> workers;
        for (int t = 0; t < 8; ++t)
            workers.emplace_back([&] {
                auto part = Progress::make(100, overall, 1);
                for (int i = 0; i < 100; ++i) part->advance();
            });
    }
    EXPECT_EQ(overall->completedUnitCount(), 8);
    EXPECT_DOUBLE_EQ(overall->fractionCompleted(), 1.0);
    // A lower bound: each of the 800 advances must be heard, and further notifications are
    // allowed.
    EXPECT_GE(notifications.load(), 8 * 100);
    observation.cancel();
    const int before = notifications.load();
    // Going from 8 back to 0 changes the fraction, so an observer still active would raise the
    // count.
    overall->setCompletedUnitCount(0);
    EXPECT_EQ(notifications.load(), before);
}
