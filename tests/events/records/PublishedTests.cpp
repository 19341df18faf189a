/*
 * Checks a value holder that announces assignments on a subject, either one it makes when first
 * asked or one it is given. Subscribers run inside set(), before the store.
 */
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "events/records/Published.hpp"

namespace {

using Events::Published;

TEST(Published, AnnouncesEachAssignmentBeforeStoringIt) {
    Published<int> count(1);
    count.set(2);                           // nobody listens yet
    std::vector<std::pair<int, int>> heard; // (announced, stored at the time)
    auto subscription = count.publisher()->sink([&](const int& v) { heard.emplace_back(v, count.value()); });
    EXPECT_EQ(count.publisher(), count.publisher());
    count.set(3);
    // Equal values are announced again; by now 3 is stored, hence the second pair {3, 3}.
    count.set(3);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{3, 2}, {3, 3}}));
    EXPECT_EQ(count.value(), 3);
}

TEST(Published, AnnouncesOnTheSubjectItWasGiven) {
    // Given before the first look at its own subject, and given none.
    auto shared = std::make_shared<Support::Subject<int>>();
    int announced = 0;
    auto subscription = shared->sink([&](const int&) { ++announced; });
    Published<int> given(0), silent(0);
    given.setPublisher(shared);
    // Null is kept as a choice: no subject is made later, and set() still stores.
    silent.setPublisher(nullptr);
    EXPECT_EQ(given.publisher(), shared);
    EXPECT_EQ(silent.publisher(), nullptr);
    given.set(1);
    silent.set(1);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(silent.value(), 1);
    // Replaced after it was made: the new one hears the next assignment.
    Published<int> replaced(0);
    int old = 0;
    auto first = replaced.publisher()->sink([&](const int&) { ++old; });
    // Subscribers of the earlier subject are not carried over.
    replaced.setPublisher(shared);
    replaced.set(2);
    EXPECT_EQ(old, 0);
    EXPECT_EQ(announced, 2);
}

TEST(Published, ThreadsAskingFirstAtOnceGetOneSubject) {
    constexpr int threads = 4;
    for (int round = 0; round < 100; ++round) {
        Published<int> value(0);
        std::vector<const Support::Subject<int>*> seen(threads);
        {
            // The latch releases the threads together so that their first calls overlap. The
            // jthreads join at the end of this block, before seen is read.
            std::latch start(threads);
            std::vector<std::jthread> askers;
            for (int t = 0; t < threads; ++t)
                askers.emplace_back([&, t] {
                    start.arrive_and_wait();
                    seen[size_t(t)] = value.publisher().get();
                });
        }
        EXPECT_EQ(std::set(seen.begin(), seen.end()).size(), 1u);
        // Four null pointers would also count as one distinct value.
        EXPECT_NE(seen[0], nullptr);
    }
}

} // namespace
