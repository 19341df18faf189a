/*
 * Checks the text NumberFormatter makes from numbers and the numbers it reads back from text. Each
 * formatter is set up step by step through its setters, so later expectations depend on the limits
 * set above them. Reading yields an optional, empty for text that is not wholly a number.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Support/formatting/NumberFormatter.hpp"

using Support::NumberFormatter;

TEST(NumberFormatter, SignificantAndFractionDigits) {
    NumberFormatter significant("EN_CA");
    significant.setUsesSignificantDigits(true);
    significant.setMaximumSignificantDigits(2);
    EXPECT_EQ(significant.string(32), "32");
    EXPECT_EQ(significant.string(10000), "10000"); // no grouping
    EXPECT_EQ(significant.string(1.2345), "1.2");
    EXPECT_EQ(significant.string(-0.0049), "-0.0049");
    EXPECT_EQ(significant.string(-std::nan("")), "NaN");
    // With both limits the stricter one wins.
    significant.setMaximumSignificantDigits(3);
    significant.setMaximumFractionDigits(0);
    // Three significant digits alone would give 1.23; the fraction limit of 0 cuts that to 1.
    // 12345 has no fraction, so there the significant limit decides.
    EXPECT_EQ(significant.string(1.2345), "1");
    EXPECT_EQ(significant.string(12345), "12300");

    NumberFormatter fixed;
    fixed.setMinimumIntegerDigits(1);
    fixed.setMinimumFractionDigits(2);
    fixed.setMaximumFractionDigits(2);
    EXPECT_EQ(fixed.string(0.05), "0.05");
    EXPECT_EQ(fixed.string(2.5), "2.50");
    EXPECT_EQ(fixed.string(0.125), "0.12"); // half-even
    NumberFormatter copy = fixed;
    fixed.setMaximumFractionDigits(0);
    EXPECT_EQ(copy.string(2.5), "2.50");
    // Half-even again: 2.5 lies midway and goes to the even 2.
    EXPECT_EQ(fixed.string(2.5), "2");
}

TEST(NumberFormatter, ReadsWholeTextsOnly) {
    NumberFormatter formatter("EN_CA");
    EXPECT_EQ(formatter.number("12"), 12);
    EXPECT_EQ(formatter.number("-2.5"), -2.5);
    EXPECT_FALSE(formatter.number(""));
    EXPECT_FALSE(formatter.number("fC"));
    EXPECT_FALSE(formatter.number("12abc"));
}
