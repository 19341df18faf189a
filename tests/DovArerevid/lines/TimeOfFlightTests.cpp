/*
 * Tests the conversion between time of flight and mass, m = ((t − shift) / stretch)², in scalar
 * and array form. The scalar functions are checked against worked values first and then serve as
 * the reference for the array forms, which must agree with them exactly and leave their argument
 * as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "DovArerevid/lines/TimeOfFlight.hpp"

using namespace DovArerevid;

TEST(TimeOfFlight, ScalarConversionsAtTheirEdges) {
    // Times before the shift give mass 0 instead of the square of a negative quotient; three
    // stretches after it give 3² = 9.
    const double shift = 2e-7, stretch = 1.5e-6;
    struct Case {
        double time;
        double mass;
    } const cases[] = {
        {shift, 0},
        {shift - 1e-9, 0},
        {shift + stretch, 1},
        {shift + 3 * stretch, 9},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TimeOfFlight::mass(c.time, shift, stretch), c.mass) << c.time;
    EXPECT_DOUBLE_EQ(TimeOfFlight::time(0, shift, stretch), shift);
    EXPECT_DOUBLE_EQ(TimeOfFlight::time(4, shift, stretch), shift + 2 * stretch);
    EXPECT_DOUBLE_EQ(TimeOfFlight::time(4, stretch), 2 * stretch);
    // A negative mass has no real root, so its time is NaN, and a NaN time stays NaN as a mass.
    EXPECT_TRUE(std::isnan(TimeOfFlight::time(-1, shift, stretch)));
    EXPECT_TRUE(std::isnan(TimeOfFlight::mass(std::nan(""), shift, stretch)));
}

TEST(TimeOfFlight, ArrayFormsEqualTheScalarFormAndKeepTheirArgument) {
    const double shift = 1e-7, stretch = 1.2e-6;
    // The fixed seed keeps a failure repeatable. Times start at −1 µs, so some fall before the
    // shift and take the branch that gives 0.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> times(-1e-6, 2e-5), masses(0, 300);
    std::vector<double> t(1000), m(1000);
    for (auto& x : t)
        x = times(random);
    for (auto& x : m)
        x = masses(random);
    // Random drawing would hardly hit the exact shift, and could not give NaN.
    t[3] = shift;
    t[4] = std::numeric_limits<double>::quiet_NaN();
    const auto tBefore = t, mBefore = m;
    const auto gotMasses = TimeOfFlight::masses(t, shift, stretch);
    const auto gotTimes = TimeOfFlight::times(m, shift, stretch);
    const auto gotRelative = TimeOfFlight::times(m, stretch);
    ASSERT_EQ(gotMasses.size(), t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        const double expected = TimeOfFlight::mass(t[i], shift, stretch);
        // NaN is unequal to itself, so EXPECT_EQ would fail on a correct result.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(gotMasses[i]));
        else
            EXPECT_EQ(gotMasses[i], expected) << i;
        EXPECT_EQ(gotTimes[i], TimeOfFlight::time(m[i], shift, stretch)) << i;
        EXPECT_EQ(gotRelative[i], TimeOfFlight::time(m[i], stretch)) << i;
    }
    EXPECT_EQ(m, mBefore);
    for (size_t i = 0; i < t.size(); ++i)
        if (!std::isnan(tBefore[i])) EXPECT_EQ(t[i], tBefore[i]);
}

TEST(TimeOfFlight, ArrayFormsOfTheDocumentedVectors) {
    const double shift = 1e-6, stretch = 2e-6;
    const std::vector<double> times{shift - 1e-9, shift, shift + 3 * stretch};
    EXPECT_EQ(TimeOfFlight::masses(times, shift, stretch), (std::vector<double>{0, 0, 9}));
    const std::vector<double> none;
    EXPECT_TRUE(TimeOfFlight::masses(none, shift, stretch).empty());
    EXPECT_TRUE(TimeOfFlight::times(none, shift, stretch).empty());
    EXPECT_TRUE(TimeOfFlight::times(none, stretch).empty());
    // The output has two places for three times, which must throw rather than write past its end.
    std::vector<double> out(2);
    EXPECT_THROW(TimeOfFlight::massesInto(std::vector<double>{1, 2, 3}, shift, stretch, out), std::invalid_argument);
}
