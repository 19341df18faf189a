#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "Support/core/concurrency/Synchronized.hpp"

using Support::Synchronized;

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

TEST(Synchronized, NoReferenceLeavesTheLock) {
    Synchronized<std::string> name(std::string("before"));
    // A body that hands back a reference into the value gets a copy taken under the lock.
    auto leaked = name.withLock([](std::string& value) -> std::string& { return value; });
    static_assert(std::is_same_v<decltype(leaked), std::string>);
    static_assert(std::is_same_v<decltype(name.withLock([](const std::string& v) -> const std::string& { return v; })),
                                 std::string>);
    leaked = "changed outside";
    EXPECT_EQ(name.read(), "before");
}

TEST(Synchronized, ModifyIsOneStep) {
    // The fit parameters' read-modify-write: no increment lost between threads.
    Synchronized<int> counter(0);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 2000; ++i) counter.modify([](int& v) { v += 1; });
            });
    }
    EXPECT_EQ(counter.wrappedValue(), 8000);
    // A change made before the body throws stays, and the lock is released.
    EXPECT_THROW(counter.modify([](int& v) {
        v = 7;
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(counter.wrappedValue(), 7);
    counter.setWrappedValue(9);
    EXPECT_EQ(counter.read(), 9);
}

TEST(Synchronized, SharedReadsRunSideBySide) {
    // Two readers of a shared-mutex value are inside their bodies at the same
    // time: each waits in its body for the other to arrive, which an
    // exclusive lock would never let happen.
    Synchronized<int, std::shared_mutex> value(3);
    std::latch bothInside(2);
    std::atomic<bool> overlapped{false};
    auto reader = [&] {
        std::as_const(value).withLock([&](const int&) {
            bothInside.arrive_and_wait();
            overlapped = true;
            return 0;
        });
    };
    std::thread a(reader), b(reader);
    a.join();
    b.join();
    EXPECT_TRUE(overlapped);
    value.withLock([](int& v) { v = 4; });
    EXPECT_EQ(value.read(), 4);
}
