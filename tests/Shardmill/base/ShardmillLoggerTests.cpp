/*
 * Checks that concurrent first calls yield a single logger and that a message prefix has the form
 * type, dot, function, colon, line number.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "Shardmill/base/ShardmillLogger.hpp"

using Shardmill::ShardmillLogger;

TEST(ShardmillLogger, OneLoggerFromEveryThread) {
    // Threads that log their first message at the same moment share one logger.
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes its own element without a lock; the joins
    // make the results readable here.
    std::vector<const spdlog::logger*> seen(8);
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = ShardmillLogger::logger().get(); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(std::set<const spdlog::logger*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(seen[0]->name(), ShardmillLogger::label);
}

TEST(ShardmillLogger, MessagePrefix) {
    EXPECT_EQ(ShardmillLogger::prefix("PacketStreamExtractor", "read(from:numberOfBytesToSkip:startPosition:)", 42),
              "PacketStreamExtractor.read(from:numberOfBytesToSkip:startPosition:):42");
}
