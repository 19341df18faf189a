/*
 * Checks the exponentially modified Gaussian in its point, array and mirrored forms, then the
 * weighted sums built from it. Tabulated values anchor the point form first, and the later tests
 * use that form as their yardstick for arrays, reflections, maxima and crossings. Point calls take
 * time, mu, sigma, tau and height in that order, and a mirrored curve is the plain one reflected
 * about mu. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "NumericalMethods/profiles/HyperModifiedGaussians.hpp"
#include "NumericalMethods/profiles/ModifiedGaussian.hpp"
#include "NumericalMethods/NumericsError.hpp"

using namespace NumericalMethods;

// Against scipy.stats.exponnorm (scaled to unit Gaussian height), computed once.
TEST(ModifiedGaussian, AgreesWithScipy) {
    std::ifstream file(std::string(CORVALE_TEST_DATA) + "/NumericalMethods/emg.txt");
    ASSERT_TRUE(file);
    std::string line;
    int checked = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double mu, sigma, tau, t, expected;
        fields >> mu >> sigma >> tau >> t >> expected;
        const double got = ModifiedGaussian::value(t, mu, sigma, tau, 1);
        EXPECT_TRUE(std::isfinite(got)) << line;
        // The relative part scales with large values and the absolute part keeps the bound above
        // zero in the far tails: at expected = 0.5 the allowed error is 6e-13, at 0 it is 1e-13.
        EXPECT_NEAR(got, expected, 1e-13 + 1e-12 * expected) << line;
        EXPECT_DOUBLE_EQ(ModifiedGaussian::value(t, mu, sigma, tau, 2.5), 2.5 * got);
        ++checked;
    }
    // Without this count, a file holding nothing but comment lines would pass with no comparison
    // made.
    EXPECT_EQ(checked, 36);
}

TEST(ModifiedGaussian, ArrayFormsMatchPointForms) {
    const double mu = 10, sigma = 1, tau = 2;
    // Points on both sides of u = -sigma²/tau (t = 10.5).
    const std::vector<double> times{-50, 8, 10, 10.5, 10.50001, 11, 15, 400};
    const auto values = ModifiedGaussian::profile(times, mu, sigma, tau, 3);
    const auto mirrored = ModifiedGaussian::mirroredProfile(times, mu, sigma, tau, 3);
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(values[i], ModifiedGaussian::value(times[i], mu, sigma, tau, 3));
        // Reflection about mu = 10 turns time 8 into 2 * 10 - 8 = 12. A few units in the last
        // place are allowed here, whereas the unmirrored array must equal the point form bit for
        // bit.
        EXPECT_DOUBLE_EQ(mirrored[i], ModifiedGaussian::value(2 * mu - times[i], mu, sigma, tau, 3));
        EXPECT_DOUBLE_EQ(ModifiedGaussian::mirroredValue(times[i], mu, sigma, tau, 3), mirrored[i]);
        EXPECT_EQ(values[i], ModifiedGaussian::value(times[i], std::vector<double>{mu, sigma, tau, 3}));
    }
    EXPECT_THROW(ModifiedGaussian::value(1, std::vector<double>{1, 2, 3}), NumericsError);
    // tau much smaller than sigma: the Gaussian itself.
    for (double t : {-3.0, 0.0, 1.0, 2.5}) {
        const double g = std::exp(-t * t / 2);
        // The allowance is ten times tau, since even a tiny tau delays the curve by about that
        // much.
        EXPECT_NEAR(ModifiedGaussian::value(t, 0, 1, 1e-6, 1), g, 1e-5);
    }
}

TEST(ModifiedGaussian, MaximumAndCrossings) {
    const double mu = 10, sigma = 1, tau = 2;
    const auto tMax = ModifiedGaussian::mode(mu, sigma, tau, 1e-10);
    ASSERT_TRUE(tMax);
    const double top = ModifiedGaussian::value(*tMax, mu, sigma, tau, 1);
    for (double d : {-1e-3, 1e-3, -0.1, 0.1}) EXPECT_GE(top, ModifiedGaussian::value(*tMax + d, mu, sigma, tau, 1));
    EXPECT_DOUBLE_EQ(*ModifiedGaussian::mirroredMode(mu, sigma, tau, 1e-10), 2 * mu - *tMax);

    const auto half = ModifiedGaussian::halfMaximumTimes(mu, sigma, tau, 1e-12, tMax);
    ASSERT_TRUE(half);
    EXPECT_NEAR(ModifiedGaussian::value((*half)[0], mu, sigma, tau, 1), top / 2, 1e-10);
    EXPECT_NEAR(ModifiedGaussian::value((*half)[1], mu, sigma, tau, 1), top / 2, 1e-10);
    // The level is an absolute value of the unit-height curve, not a fraction of its maximum.
    const auto level = ModifiedGaussian::levelCrossingTimes(0.1, mu, sigma, tau, 1e-12);
    ASSERT_TRUE(level);
    EXPECT_NEAR(ModifiedGaussian::value((*level)[1], mu, sigma, tau, 1), 0.1, 1e-10);

    const double mirroredMax = 2 * mu - *tMax;
    const auto mirroredHalf = ModifiedGaussian::mirroredHalfMaximumTimes(mirroredMax, mu, sigma, tau, 1e-12);
    ASSERT_TRUE(mirroredHalf);
    // Reflection reverses time order, so the first mirrored crossing comes from the second plain
    // one and the other way round.
    EXPECT_NEAR((*mirroredHalf)[0], 2 * mu - (*half)[1], 1e-9);
    EXPECT_NEAR((*mirroredHalf)[1], 2 * mu - (*half)[0], 1e-9);

    // A maximum at or before time zero gives no crossing times.
    EXPECT_FALSE(ModifiedGaussian::halfMaximumTimes(-5, sigma, tau, 1e-12));
    // A supplied maximum is taken as given: 0.0 ends the search although mu = 10 puts the curve
    // well after zero.
    EXPECT_FALSE(ModifiedGaussian::halfMaximumTimes(mu, sigma, tau, 1e-12, 0.0));
}

TEST(ModifiedGaussian, MaximumSearchThatCannotReachItsTolerance) {
    // A tolerance below what erfcx can resolve at this argument.
    try {
        ModifiedGaussian::mode(0, 1, 0.3, 1e-30);
        ADD_FAILURE() << "no error";
    } catch (const NumericsError& error) {
        EXPECT_EQ(error.errorCase(), NumericsError::Case::didNotConverge);
        // The argument in the message is tau / sigma * sqrt(2 / pi) = 0.3 * 0.797885. Searching
        // from position 0 makes this a prefix test, because the residual printed next is not
        // pinned down.
        EXPECT_EQ(error.message().rfind("erfcxinv(0.2393653682408596) did not converge: ", 0), 0u) << error.message();
        EXPECT_NE(error.message().find(" > 1e-30"), std::string::npos);
    }
}

TEST(ModifiedGaussian, HyperEMG) {
    const std::vector<double> times{5, 9, 10, 11, 15};
    const std::vector<double> lateTaus{0.5, 2}, lateWeights{0.3, 0.7}, earlyTaus{1}, earlyWeights{1};
    const double mu = 10, sigma = 0.8;
    // The last two arguments are the early share and the height. Share 0 leaves the late sum
    // alone, 1 the early sum, and 0.25 gives 0.75 late plus 0.25 early, all then doubled by height
    // 2.
    const auto late = HyperModifiedGaussians::profile(times, lateTaus, lateWeights, earlyTaus, earlyWeights, mu,
                                                      sigma, 0, 2);
    const auto early = HyperModifiedGaussians::profile(times, lateTaus, lateWeights, earlyTaus, earlyWeights, mu,
                                                       sigma, 1, 2);
    const auto mixed = HyperModifiedGaussians::profile(times, lateTaus, lateWeights, earlyTaus, earlyWeights, mu,
                                                       sigma, 0.25, 2);
    for (size_t i = 0; i < times.size(); ++i) {
        const double t = times[i];
        const double l = 0.3 * ModifiedGaussian::value(t, mu, sigma, 0.5, 1) +
                         0.7 * ModifiedGaussian::value(t, mu, sigma, 2, 1);
        const double e = ModifiedGaussian::mirroredValue(t, mu, sigma, 1, 1);
        EXPECT_NEAR(late[i], 2 * l, 1e-14);
        EXPECT_NEAR(early[i], 2 * e, 1e-14);
        EXPECT_NEAR(mixed[i], 2 * (0.75 * l + 0.25 * e), 1e-14);
        EXPECT_NEAR(HyperModifiedGaussians::value(t, lateTaus, lateWeights, earlyTaus, earlyWeights, mu, sigma, 0.25,
                                                  2),
                    mixed[i], 1e-14);
    }
    // With no components the sum is zero at each of the five times, whatever the early share.
    EXPECT_EQ(HyperModifiedGaussians::profile(times, {}, {}, {}, {}, mu, sigma, 0.5, 1), std::vector<double>(5, 0.0));
    EXPECT_THROW(HyperModifiedGaussians::profile(times, {1, 2}, {1}, {}, {}, mu, sigma, 0, 1), NumericsError);
}
