/*
 * Checks the text form of floating-point numbers: the shortest digits that read back to the same
 * value, with at least one decimal in plain notation.
 */
#include <gtest/gtest.h>

#include <vector>

#include "NumericalMethods/DoubleDescription.hpp"

using NumericalMethods::doubleDescription;

TEST(DoubleDescription, ShortestRoundTripText) {
    const std::pair<double, const char*> cases[] = {
        {5, "5.0"},        {0.5, "0.5"},          {2.5, "2.5"},         {0, "0.0"},
        {1e-05, "1e-05"},  {0.0001, "0.0001"},    {1e-10, "1e-10"},     {-2, "-2.0"},
        {1e16, "1e+16"},   {1e15, "1000000000000000.0"},                {123.456, "123.456"},
        {0.1 + 0.2, "0.30000000000000004"},       {9007199254740992.0, "9.007199254740992e+15"},
        {1.5e-7, "1.5e-07"}, {1e100, "1e+100"},   {-0.00123, "-0.00123"},
    };
    // Plain notation holds from 0.0001 up to 1e15 in these cases; 1e-05 and 2^53 already use an
    // exponent, of at least two digits.
    for (const auto& [value, text] : cases) EXPECT_EQ(doubleDescription(value), text) << text;
    // Widened to double, this value would print as 0.9994999766349792.
    EXPECT_EQ(NumericalMethods::floatDescription(0.9995f), "0.9995");
    EXPECT_EQ(NumericalMethods::doublesDescription(std::vector<double>{1000, 2.5e-05, -0.5}), "[1000.0, 2.5e-05, -0.5]");
    EXPECT_EQ(NumericalMethods::doublesDescription(std::vector<double>{}), "[]");
}
