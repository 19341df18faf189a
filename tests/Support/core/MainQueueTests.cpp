/*
 * Checks where work given to the main queue runs. With nothing installed it runs inline on the
 * calling thread, whichever that is. While an Override is in scope, it goes through the first
 * lambda to the thread of a SerialQueue, and sync still brings back results and exceptions. The
 * end of that scope restores the inline default.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Support/core/concurrency/MainQueue.hpp"
#include "Support/core/concurrency/SerialQueue.hpp"

using Support::MainQueue;

TEST(MainQueue, RunsInlineOnTheCallingThreadByDefault) {
    EXPECT_TRUE(MainQueue::isCurrent());
    std::thread::id ranOn;
    // The thread is joined before ranOn is read below, so the plain variable needs no lock.
    std::jthread([&] { MainQueue::sync([&] { ranOn = std::this_thread::get_id(); }); }).join();
    EXPECT_NE(ranOn, std::this_thread::get_id());
    std::vector<int> order;
    MainQueue::async([&] { order.push_back(1); });
    order.push_back(2);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(MainQueue, SyncWaitsForTheExecutorsThreadAndReturnsItsResult) {
    Support::SerialQueue gui("test.main");
    {
        // Both lambdas hold gui by reference, so gui is declared outside this scope and outlives
        // the Override.
        MainQueue::Override onGui([&](std::function<void()> task) { gui.async(std::move(task)); },
                                  [&] { return gui.isCurrent(); });
        EXPECT_FALSE(MainQueue::isCurrent());
        std::thread::id ranOn;
        const int answer = MainQueue::sync([&] {
            ranOn = std::this_thread::get_id();
            // Nested on the main thread: runs at once instead of waiting on itself.
            return MainQueue::sync([] { return 41; }) + 1;
        });
        EXPECT_EQ(answer, 42);
        EXPECT_EQ(ranOn, gui.sync([] { return std::this_thread::get_id(); }));
        EXPECT_THROW(MainQueue::sync([]() -> int { throw std::runtime_error("failed on main"); }),
                     std::runtime_error);
    }
    // The scope put the inline default back.
    EXPECT_TRUE(MainQueue::isCurrent());
    std::thread::id ranOn;
    MainQueue::sync([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}
