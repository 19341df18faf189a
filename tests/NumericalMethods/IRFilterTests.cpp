/*
 * Checks the recursive filter against scipy's lfilter and on short inputs that can be worked out
 * by hand.
 */
#include "NumericalMethods/signal/IRFilter.hpp"

#include <gtest/gtest.h>

#include "NumericalMethods/NumericsError.hpp"
#include "Reference.hpp"

using namespace NumericalMethods;
using namespace NumericalMethodsTests;

TEST(IRFilter, MatchesScipyLfilter) {
    for (const auto& c : reference()["irFilter"])
        expectNear(irFilter(vec<float>(c["x"]), vec<float>(c["n"]), vec<float>(c["d"])), vec(c["y"]), 2e-5);
}

TEST(IRFilter, EdgeCases) {
    const std::vector<float> x{1, 2, 3};
    EXPECT_EQ(irFilter(x, {1}, {1}), x);
    EXPECT_EQ(irFilter(x, {0.5f, 0.5f}, {1}), (std::vector<float>{0.5f, 1.5f, 2.5f}));
    // Both coefficient lists are divided by the first denominator element, which is why a zero
    // there is refused.
    EXPECT_EQ(irFilter(x, {1, 2}, {2}), irFilter(x, {0.5f, 1}, {1}));
    // Samples before the start count as zero, so a numerator longer than the data gives running
    // sums: 1, 1 + 2, 1 + 2 + 3.
    EXPECT_EQ(irFilter(x, {1, 1, 1, 1, 1}, {1}), (std::vector<float>{1, 3, 6}));
    EXPECT_EQ(irFilter({2}, {3, 4}, {1}), (std::vector<float>{6}));
    EXPECT_THROW(irFilter(x, {1}, {0}), NumericsError);
    EXPECT_THROW(irFilter({}, {1}, {1}), NumericsError);
}
