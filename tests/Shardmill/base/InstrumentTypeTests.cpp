/*
 * Checks that raw numbers and names map to instruments, and that the unused number 4, the display
 * name "Unknown" and a lower-case name give nothing.
 */
#include <gtest/gtest.h>

#include "Shardmill/base/InstrumentType.hpp"

using Shardmill::InstrumentType;

TEST(InstrumentType, RawValuesAndNames) {
    EXPECT_EQ(Support::rawValue(InstrumentType::unknown), 1000);
    EXPECT_EQ(Support::fromRaw<InstrumentType>(int64_t{2}), InstrumentType::ruma);
    EXPECT_FALSE(Support::fromRaw<InstrumentType>(int64_t{4}));
    EXPECT_EQ(Shardmill::instrumentType("HEK"), InstrumentType::hek);
    EXPECT_FALSE(Shardmill::instrumentType("Unknown"));
    EXPECT_FALSE(Shardmill::instrumentType("tavo"));
}
