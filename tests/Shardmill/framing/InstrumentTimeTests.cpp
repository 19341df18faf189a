/*
 * Checks the conversions between instrument times in seconds and their clock parts, packed clock
 * words, printed clock strings and short stamps, including the values that have no such form.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Shardmill/ruma/RumaInstrumentTime.hpp"
#include "Shardmill/tavo/TavoInstrumentTime.hpp"

using namespace Shardmill;

TEST(RumaInstrumentTime, SplitsTimesInTwentyMicrosecondCounts) {
    struct Case { double time; uint32_t seconds; uint16_t subseconds; };
    // The fraction is scaled by 50000 and rounded: 0.999995 gives 49999.75 and so 50000, which is
    // not carried into the seconds.
    const Case cases[] = {{12.5, 12, 25000}, {3.999995, 3, 50000}, {5.0, 5, 0}, {7.0024, 7, 120}, {0.0, 0, 0},
                          {4294967295.5, 4294967295u, 25000}};
    for (const auto& c : cases) EXPECT_EQ(RumaInstrumentTime::clockParts(c.time), (ClockParts{c.seconds, c.subseconds})) << c.time;
    // The seconds must fit 32 unsigned bits: 4294967295.5 above still does, 4294967296 does not.
    for (double bad : {-0.25, 4294967296.0, std::nan(""), double(INFINITY)}) EXPECT_FALSE(RumaInstrumentTime::clockParts(bad)) << bad;

    EXPECT_EQ(RumaInstrumentTime::sclkString(5.0), "1/5:    0");
    EXPECT_EQ(RumaInstrumentTime::sclkString(12.5), "1/12:25000");
    EXPECT_EQ(RumaInstrumentTime::sclkString(7.0024), "1/7:  120");
    EXPECT_FALSE(RumaInstrumentTime::sclkString(-1.0));

    EXPECT_DOUBLE_EQ(RumaInstrumentTime::time(int64_t{12}, int64_t{25000}), 12.5);
    EXPECT_DOUBLE_EQ(RumaInstrumentTime::time(uint64_t{(12ull << 16) | 25000}), 12.5);
    EXPECT_EQ(RumaInstrumentTime::clockParts(uint64_t{0xFFFFFFFF0102}), (ClockParts{0xFFFFFFFF, 0x0102}));
}

TEST(TavoInstrumentTime, ShortStamps) {
    // Bits 10-15: seconds; bits 0-9 shifted left by 6: sub-seconds.
    EXPECT_EQ(TavoInstrumentTime::stampClockParts(uint16_t{(5 << 10) | 0x3FF}), (ClockParts{5, 0x3FF << 6}));
    // The stamp's 5 seconds are added to the base of 100, and its sub-second count 1 becomes 1 <<
    // 6 = 64.
    EXPECT_EQ(TavoInstrumentTime::packed(uint16_t{(5 << 10) | 1}, 100), ((105ull << 16) | 64));
    EXPECT_FALSE(TavoInstrumentTime::packed(uint16_t{63 << 10}, INT64_MAX));
    EXPECT_DOUBLE_EQ(TavoInstrumentTime::time(int64_t{1}, int64_t{50000}), 2.0);
}
