/*
 * Checks that a SerialQueue runs its tasks one at a time in the order they were submitted, that
 * sync passes back results and exceptions, and that destruction first runs what is still queued.
 * Tasks write to variables of the test, which are read inside a later task or after the queue is
 * destroyed, when no task can be running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Support/core/concurrency/SerialQueue.hpp"

using Support::SerialQueue;

TEST(SerialQueue, RunsTasksInOrderOneAtATime) {
    std::vector<int> order;
    std::atomic<int> running{0};
    bool overlapped = false;
    {
        SerialQueue queue("test.order");
        EXPECT_EQ(queue.label(), "test.order");
        std::vector<std::jthread> submitters;
        for (int t = 0; t < 4; ++t)
            submitters.emplace_back([&, t] {
                for (int i = 0; i < 250; ++i)
                    queue.async([&, t, i] {
                        // fetch_add returns the value before the addition, so anything but 0 means
                        // another task is still between its two counter steps.
                        if (running.fetch_add(1) != 0) overlapped = true;
                        // Packs submitter and task number into one value: i stays below 250, so
                        // 2007 is task 7 of submitter 2.
                        order.push_back(t * 1000 + i);
                        running.fetch_sub(1);
                    });
            });
        submitters.clear(); // joins
        // sync waits for everything queued before it.
        EXPECT_EQ(queue.sync([&] { return order.size(); }), 1000u);
    }
    EXPECT_FALSE(overlapped);
    // Each submitter's tasks keep their relative order.
    for (int t = 0; t < 4; ++t) {
        int last = -1;
        for (int value : order)
            if (value / 1000 == t) {
                EXPECT_GT(value % 1000, last);
                last = value % 1000;
            }
    }
}

TEST(SerialQueue, SyncReturnsResultsAndExceptions) {
    SerialQueue queue("test.sync");
    EXPECT_EQ(queue.sync([] { return 42; }), 42);
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("failed"); }), std::runtime_error);
    // A failing async task does not stop the queue; sync from inside the queue runs at once.
    queue.async([] { throw std::runtime_error("dropped"); });
    EXPECT_TRUE(queue.sync([&] { return queue.isCurrent() && queue.sync([] { return true; }); }));
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, DestructionRunsWhatWasSubmitted) {
    std::atomic<int> count{0};
    {
        SerialQueue queue("test.drain");
        for (int i = 0; i < 100; ++i) queue.async([&] { count.fetch_add(1); });
    }
    EXPECT_EQ(count.load(), 100);
}
