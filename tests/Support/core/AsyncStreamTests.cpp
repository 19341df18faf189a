/*
 * Checks how values pass from continuations to a stream's reader, and how the stream ends.
 * Producers yield through copies of a continuation; the stream ends on an explicit finish or when
 * the last copy is destroyed, and values already buffered are still handed out. The reader may
 * share the producers' thread or wait for other threads, and a stop request ends its wait but not
 * the stream.
 */
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Support/core/concurrency/AsyncStream.hpp"

using Support::AsyncStream;

TEST(AsyncStream, HandsOutBufferedValuesInOrderThenEnds) {
    auto [stream, continuation] = AsyncStream<std::string>::makeStream();
    EXPECT_TRUE(continuation.yield("a"));
    EXPECT_TRUE(continuation.yield("b"));
    continuation.finish();
    EXPECT_FALSE(continuation.yield("after")); // dropped
    continuation.finish();                     // a second finish changes nothing
    EXPECT_TRUE(stream.isFinished());
    EXPECT_EQ(stream.collect(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(stream.next(), std::nullopt);
    EXPECT_EQ(stream.tryNext(), std::nullopt);
}

TEST(AsyncStream, FinishesWhenTheLastContinuationGoesAway) {
    AsyncStream<int> stream;
    int terminations = 0;
    {
        auto continuation = stream.continuation();
        auto copy = continuation;
        continuation.setOnTermination([&] { ++terminations; });
        copy.yield(1);
        {
            // The move passes the handle on, and it dies with this block. Only `copy` then keeps
            // the stream open.
            auto dropped = std::move(continuation);
        }
        EXPECT_FALSE(stream.isFinished()); // `copy` still produces
    }
    EXPECT_TRUE(stream.isFinished());
    // The handler outlives the handle it was set through, and runs once.
    EXPECT_EQ(terminations, 1);
    std::vector<int> seen;
    for (int value : stream) seen.push_back(value);
    EXPECT_EQ(seen, std::vector<int>{1});

    // A handler set after the end runs at once.
    auto [ended, continuation] = AsyncStream<int>::makeStream();
    continuation.finish();
    continuation.setOnTermination([&] { ++terminations; });
    EXPECT_EQ(terminations, 2);
}

TEST(AsyncStream, ConsumerWaitsForProducersOnOtherThreads) {
    constexpr int producers = 4;
    constexpr int perProducer = 2000;
    auto [stream, continuation] = AsyncStream<int>::makeStream();
    // Holds the producers until all four have started, so that their yields overlap.
    std::latch ready(producers);
    std::vector<std::jthread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&ready, c = continuation, p] {
            ready.arrive_and_wait();
            for (int i = 0; i < perProducer; ++i) c.yield(p * perProducer + i);
        });
    // Takes over the last handle and finishes only after joining every producer; finishing earlier
    // would drop values. Declared after `threads`, it is joined before that vector is destroyed.
    std::jthread closer([&threads, c = std::move(continuation)] {
        for (auto& thread : threads) thread.join();
        c.finish();
    });

    std::vector<int> lastOf(producers, -1);
    int count = 0;
    while (auto value = stream.next()) {
        // The value encodes its producer: 4001 / 2000 is 2, so it is that producer's second value.
        const int p = *value / perProducer;
        EXPECT_GT(*value, lastOf[p]); // each producer's values keep their order
        lastOf[p] = *value;
        ++count;
    }
    EXPECT_EQ(count, producers * perProducer);
}

TEST(AsyncStream, WaitingNextGivesUpWhenStopped) {
    AsyncStream<int> stream;
    auto continuation = stream.continuation();
    // A start value that next() can't produce here, so an empty result must come from the call.
    std::optional<int> result = 7;
    std::jthread consumer([&](std::stop_token stop) { result = stream.next(stop); });
    // The request may come before or during the wait; both must give an empty result.
    consumer.request_stop();
    consumer.join();
    EXPECT_EQ(result, std::nullopt);
    EXPECT_FALSE(stream.isFinished());
    continuation.yield(3);
    EXPECT_EQ(stream.next(), 3);
}
