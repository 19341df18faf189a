#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Support/core/SerialQueue.hpp"
#include "Support/core/Synchronized.hpp"

using Support::SerialQueue;
using Support::Synchronized;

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
                        if (running.fetch_add(1) != 0) overlapped = true;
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

TEST(Synchronized, CompoundChangesFromManyThreadsAreNotLost) {
    Synchronized<std::vector<int>> values;
    Synchronized<int> counter(0);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 1000; ++i) {
                    counter.withLock([](int& n) { ++n; });
                    values.withLock([i](std::vector<int>& v) { v.push_back(i); });
                }
            });
    }
    EXPECT_EQ(counter.read(), 8000);
    EXPECT_EQ(values.withLock([](const std::vector<int>& v) { return v.size(); }), 8000u);
    EXPECT_EQ(counter.exchange(1), 8000);
    counter.write(5);
    EXPECT_EQ(counter.read(), 5);
}
