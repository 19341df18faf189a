/*
 * Queues delayed tasks from two threads on one scheduler and lets the event loop deliver them,
 * while each task records its number and running thread under a mutex for the checks at the end.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QThread>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "app/ui/application/GuiDelayScheduler.hpp"

using namespace Corvale;

// Tasks asked for on the GUI thread and on a worker all run, once each, on
// the GUI thread.
TEST(GuiDelayScheduler, RunsTasksOnTheGuiThreadWhicheverThreadAsks) {
    GuiDelayScheduler scheduler;
    std::mutex mutex;
    std::vector<std::pair<int, QThread*>> ran;
    const auto task = [&](int number) {
        // The number is copied because this closure runs after the call to task has returned.
        return [&, number] {
            std::lock_guard lock(mutex);
            ran.emplace_back(number, QThread::currentThread());
        };
    };
    scheduler.after(0.2, task(3));
    std::thread([&] {
        scheduler.after(0, task(1));
        scheduler.after(0.1, task(2));
    }).join();
    // The wait processes events on this thread, which is where the tasks must run.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        std::lock_guard lock(mutex);
        return ran.size() == 3;
    }));
    std::set<int> numbers;
    for (const auto& [number, thread] : ran) {
        numbers.insert(number);
        EXPECT_EQ(thread, QThread::currentThread()) << number;
    }
    EXPECT_EQ(numbers, (std::set<int>{1, 2, 3}));
}
