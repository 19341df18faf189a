/*
 * Follows the completed fraction of a Progress through observeFractionCompleted into an
 * AsyncStream. The stream starts with the fraction at the time of the call, gets a value when the
 * fraction changes, and ends at 1.0, on cancel or when the progress is destroyed. Each test brings
 * about one of these ends before it calls collect, and keeps the returned observation until then.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "Support/core/concurrency/Progress+Stream.hpp"

using Support::AsyncStream;
using Support::Progress;

TEST(ProgressStream, YieldsTheCurrentFractionThenEachChangeAndEndsAfterOne) {
    auto progress = Progress::make(4);
    progress->setCompletedUnitCount(1);
    AsyncStream<double> fractions;
    auto continuation = fractions.continuation();
    int finishedCalls = 0;
    bool streamOpenInHandler = false;
    auto observation = Support::observeFractionCompleted(*progress, std::move(continuation), [&] {
        ++finishedCalls;
        streamOpenInHandler = !fractions.isFinished();
    });
    progress->setTotalUnitCount(4);     // no change of the fraction: nothing yielded
    progress->setCompletedUnitCount(2);
    progress->advance(2);               // exactly 1.0: yielded, then the end
    progress->setCompletedUnitCount(1); // after the end: not yielded
    EXPECT_EQ(fractions.collect(), (std::vector<double>{0.25, 0.5, 1.0}));
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_TRUE(streamOpenInHandler); // the handler runs before the stream ends
}

TEST(ProgressStream, ChildProgressReachesTheStream) {
    auto parent = Progress::make(40);
    auto [fractions, continuation] = AsyncStream<double>::makeStream();
    auto observation = Support::observeFractionCompleted(*parent, std::move(continuation));
    auto child = Progress::make(10, parent, 20);
    // Half of the child is worth 10 of the parent's 40 units, hence 0.25; finished, it is worth
    // 20, hence 0.5. The parent's own advances go on from there to 21 and 38.
    child->setCompletedUnitCount(5);
    child->setCompletedUnitCount(10); // the child's 20 units become the parent's
    parent->advance(1);
    parent->advance(17);
    parent->setCompletedUnitCount(40);
    EXPECT_EQ(fractions.collect(), (std::vector<double>{0.0, 0.25, 0.5, 21.0 / 40, 38.0 / 40, 1.0}));
}

TEST(ProgressStream, EndingTheObservationEndsTheStream) {
    // Cancelled by the caller: no more values, no finish handler.
    auto progress = Progress::make(10);
    auto [fractions, continuation] = AsyncStream<double>::makeStream();
    bool handlerCalled = false;
    auto observation =
        Support::observeFractionCompleted(*progress, std::move(continuation), [&] { handlerCalled = true; });
    progress->advance(5);
    observation.cancel();
    progress->advance(5);
    EXPECT_EQ(fractions.collect(), (std::vector<double>{0.0, 0.5}));
    EXPECT_FALSE(handlerCalled);

    // The progress goes away while observed.
    auto gone = Progress::make(10);
    auto [orphaned, feed] = AsyncStream<double>::makeStream();
    auto kept = Support::observeFractionCompleted(*gone, std::move(feed));
    // Destroying the progress ends the stream as it stands, without a closing 1.0.
    gone.reset();
    EXPECT_EQ(orphaned.collect(), (std::vector<double>{0.0}));
}

TEST(ProgressStream, ChangesFromManyThreadsEndOnceWithOne) {
    constexpr int threads = 6;
    constexpr int unitsEach = 500;
    auto progress = Progress::make(threads * unitsEach);
    auto [fractions, continuation] = AsyncStream<double>::makeStream();
    std::atomic<int> finishedCalls = 0;
    auto observation =
        Support::observeFractionCompleted(*progress, std::move(continuation), [&] { ++finishedCalls; });
    // Holds the workers until all six are ready, so that their advances overlap.
    std::latch start(threads);
    {
        // The threads join when this scope closes, so all 3000 units are counted before the stream
        // is collected.
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                start.arrive_and_wait();
                for (int i = 0; i < unitsEach; ++i) progress->advance();
            });
    }
    const auto seen = fractions.collect();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 1.0);
    // How many values arrive is left open; they must grow strictly, so a repeated or late older
    // fraction fails here.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);
    EXPECT_EQ(finishedCalls.load(), 1);
}
