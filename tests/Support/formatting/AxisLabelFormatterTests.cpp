/*
 * Checks the texts that the axis label formatters make from numbers, given directly or inside
 * std::any. Values without a label, and std::any contents of a type the formatter does not take,
 * must give an empty string, not an exception.
 */
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <limits>
#include <string>

#include "Support/formatting/EmptyFormatter.hpp"
#include "Support/formatting/PowerFormatter.hpp"
#include "Support/formatting/TimeFormatter.hpp"
#include "Support/formatting/VoltFormatter.hpp"

TEST(PowerFormatter, Labels) {
    struct Case {
        double value;
        const char* text;
    };
    // Plain labels are cut, not rounded: 99.99 gives "99", while 100 already switches to a power.
    // A mantissa of 1 is dropped, but -1 is kept.
    const Case cases[] = {
        {2500, "2.5∙10³"},   {0.001, "10⁻³"},      {1000000, "10⁶"},  {-0.025, "-2.5∙10⁻²"},
        {0, "0"},            {57.9, "57"},         {-57.9, "-57"},    {1, "1"},
        {99.99, "99"},       {100, "10²"},         {3e-5, "3∙10⁻⁵"},  {-1000, "-1∙10³"},
        {std::nan(""), "NaN"}, {std::numeric_limits<double>::infinity(), ""},
    };
    Support::PowerFormatter formatter;
    for (const auto& c : cases) EXPECT_EQ(formatter.string(c.value), c.text) << c.value;
    EXPECT_EQ(formatter.string(std::any(2500)), "2.5∙10³");
    EXPECT_EQ(formatter.string(std::any(2500.0f)), "2.5∙10³");
    EXPECT_EQ(formatter.string(std::any(std::string("2500"))), "");
    EXPECT_EQ(formatter.string(std::any()), "");
}

TEST(VoltFormatter, Tiers) {
    struct Case {
        float value;
        const char* text;
    };
    // Negative values fall through to the microvolt tier whatever their size, so -0.5 becomes
    // -500000µV.
    const Case cases[] = {
        {2.5f, "2.5V"},        {1.0f, "1.0V"},      {0.25f, "250mV"},  {0.025f, "25.0mV"},
        {0.0025f, "2.50mV"},   {0.00025f, "250µV"}, {-0.5f, "-500000µV"}, {0.0f, ""},
        {std::nanf(""), ""},
    };
    Support::VoltFormatter formatter;
    for (const auto& c : cases) EXPECT_EQ(formatter.string(c.value), c.text) << c.value;
    EXPECT_EQ(formatter.string(std::any(2.5f)), "2.5V");
    // Only a float is accepted here; the same number as a double gives no label.
    EXPECT_EQ(formatter.string(std::any(2.5)), "");
    EXPECT_EQ(Support::TimeFormatter().string(0.0025f), "2500µV");
    EXPECT_EQ(Support::EmptyFormatter().string(std::any(3.0)), "");
}
