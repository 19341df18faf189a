/*
 * Checks the arithmetic behind axis scaling: tick steps, padded ranges, SI prefixes and the split
 * into mantissa and exponent. Several functions are run with both float and double.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Support/formatting/AxisScaling.hpp"

using namespace Support;

TEST(AxisScaling, TickSteps) {
    struct Case {
        double high, step;
    };
    // The expected steps cut the ranges into 50, 40, 50 and 25 parts.
    for (const auto& c : {Case{50, 1}, Case{20, 0.5}, Case{100, 2}, Case{0.5, 0.02}}) {
        const std::array<double, 2> range{0, c.high};
        EXPECT_DOUBLE_EQ(tickStep(range, 0.1), c.step) << c.high;
        const std::array<float, 2> single{0, static_cast<float>(c.high)};
        EXPECT_FLOAT_EQ(tickStep(single, 0.1f), static_cast<float>(c.step)) << c.high;
    }
}

TEST(AxisScaling, PaddedRange) {
    // An empty range is widened by factors, 2 to 2 becoming 1.8 to 2.8; a real one gains 5 percent
    // of its width at each end, here 1 of 20.
    EXPECT_EQ(paddedRange(std::array<double, 2>{2, 2}), (std::array<double, 2>{0.9 * 2, 1.4 * 2}));
    EXPECT_EQ(paddedRange(std::array<double, 2>{0, 20}), (std::array<double, 2>{-1, 21}));
}

TEST(AxisScaling, SIPrefixes) {
    struct Case {
        double x, scale;
    };
    // Zero and negative values get the largest scale, 1e15.
    for (const auto& c : {Case{1500, 1e-3}, Case{50, 1}, Case{2e-5, 1e6}, Case{0, 1e15}, Case{-3, 1e15},
                          Case{2e6, 1e-6}, Case{0.5, 1e3}, Case{5e-10, 1e12}})
        EXPECT_EQ(siScale(c.x), c.scale) << c.x;
    EXPECT_EQ(siPrefix(2e-8f), (std::pair<std::string, float>{"n", 1e9f}));

    // The prefix starts as "?" to show that the call overwrites it.
    std::string prefix = "?";
    EXPECT_EQ(siPrefixScale(std::vector<double>{3, 1000}, prefix), 1e-3);
    EXPECT_EQ(prefix, "k");
    EXPECT_EQ(siPrefixScale(std::vector<double>{100}, prefix), 1);
    EXPECT_EQ(prefix, "");
    EXPECT_EQ(siPrefixScale(std::vector<float>{2e-6f, 5e-6f}, prefix), 1e6f);
    EXPECT_EQ(prefix, "µ");
    EXPECT_DOUBLE_EQ(leadingDecade(std::vector<double>{-7, 250}), 100);
}

TEST(AxisScaling, ScientificParts) {
    auto parts = scientificParts(-0.025);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->exponent, -2);
    EXPECT_DOUBLE_EQ(parts->mantissa, -2.5);
    // Value times scale gives the mantissa: -0.025 * 100 = -2.5.
    EXPECT_DOUBLE_EQ(parts->scale, 100);
    EXPECT_EQ(scientificParts(5e-20)->exponent, -20);
    EXPECT_FALSE(scientificParts(0.0));
    EXPECT_FALSE(scientificParts(INFINITY));
    EXPECT_FALSE(scientificParts(0.0f));
    EXPECT_EQ(scientificParts(2500.0f)->exponent, 3);
}
