/*
 * Checks four peak shapes against their defining properties: the height at the maximum, half the
 * height at the reported half-maximum times, and an area that matches numerical integration. The
 * closed-form areas are compared with a Simpson sum computed here, so they are tested
 * independently of the library. Area functions for the first three shapes take pairs of value and
 * error and return such a pair, which lets error propagation be tested as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "NumericalMethods/profiles/FraserSuzuki.hpp"
#include "NumericalMethods/profiles/Gaussian.hpp"
#include "NumericalMethods/profiles/ModifiedGaussian.hpp"
#include "NumericalMethods/profiles/Poisson.hpp"

using namespace NumericalMethods;

namespace {

// Composite Simpson rule on [a, b] with n (even) intervals.
double simpson(const std::function<double(double)>& f, double a, double b, int n) {
    const double h = (b - a) / n;
    double sum = f(a) + f(b);
    // Inner points are weighted 4 and 2 in turn: for n = 4 the weights are 1, 4, 2, 4, 1. An odd n
    // would break this pattern at the upper end.
    for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * f(a + i * h);
    return sum * h / 3;
}

} // namespace

TEST(LineProfiles, Gaussian) {
    // This profile has no height parameter and peaks at exactly 1, so the area check below
    // multiplies the integral by the height 2.
    EXPECT_EQ(Gaussian::value(3, 3, 0.7), 1);
    const auto half = Gaussian::halfMaximumTimes(3, 0.7);
    EXPECT_NEAR(Gaussian::value(half[0], 3, 0.7), 0.5, 1e-15);
    EXPECT_NEAR(Gaussian::value(half[1], 3, 0.7), 0.5, 1e-15);
    const std::vector<double> times{1, 2.5, 3, 4.2};
    const auto values = Gaussian::profile(times, 3, 0.7);
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(values[i], Gaussian::value(times[i], 3, 0.7), 1e-15);
    const auto area = Gaussian::area({2, 0.2}, {0.7, 0.07});
    EXPECT_NEAR(area[0], 2 * simpson([](double t) { return Gaussian::value(t, 3, 0.7); }, -5, 11, 2000), 1e-12);
    // Height and width both have a relative error of 0.1. Added in quadrature they give √(0.01 +
    // 0.01) = √0.02.
    EXPECT_NEAR(area[1], area[0] * std::sqrt(0.02), 1e-15);
}

TEST(LineProfiles, FraserSuzuki) {
    const double t0 = 10, w = 2, a = 0.4, h = 5;
    // The profile begins at t0 - w/(2a) = 10 - 2.5 = 7.5. At that edge and before it, as at 7, the
    // value must be exactly 0, not NaN from the logarithm of a non-positive number.
    EXPECT_EQ(FraserSuzuki::value(t0 - w / (2 * a), t0, w, a, h), 0);
    EXPECT_EQ(FraserSuzuki::value(t0 - 3, t0, w, a, h), 0);
    EXPECT_DOUBLE_EQ(FraserSuzuki::value(t0, t0, w, a, h), h);
    const auto half = FraserSuzuki::halfMaximumTimes(t0, w, a);
    EXPECT_NEAR(FraserSuzuki::value(half[0], t0, w, a, h), h / 2, 1e-12);
    EXPECT_NEAR(FraserSuzuki::value(half[1], t0, w, a, h), h / 2, 1e-12);
    // For a skewed peak w is only close to the full width at half maximum, hence the wide
    // tolerance.
    EXPECT_NEAR(half[1] - half[0], w, 0.1);
    const auto area = FraserSuzuki::area({w, 0}, {a, 0}, {h, 0});
    const double numeric = simpson([&](double t) { return FraserSuzuki::value(t, t0, w, a, h); },
                                   t0 - w / (2 * a), t0 + 60, 200000);
    EXPECT_NEAR(area[0] / numeric, 1, 1e-7);
    EXPECT_EQ(area[1], 0);
}

TEST(LineProfiles, Poisson) {
    // The arguments are time, peak time, shape and height. A shape of 1 or less has no peak and
    // gives 0, as do times at or before zero.
    EXPECT_EQ(Poisson::value(3, 2, 1, 7), 0);
    EXPECT_EQ(Poisson::value(3, 2, 0.5, 7), 0);
    EXPECT_EQ(Poisson::value(0, 2, 4, 7), 0);
    EXPECT_EQ(Poisson::value(-1, 2, 4, 7), 0);
    EXPECT_DOUBLE_EQ(Poisson::value(2, 2, 4, 7), 7);
    // The area takes height, shape and peak time, the reverse of the order used by value. Only the
    // height has an error here, 10 %, which passes unchanged to the area.
    const auto area = Poisson::area({7, 0.7}, {4, 0}, {2, 0});
    const double numeric = simpson([](double t) { return Poisson::value(t, 2, 4, 7); }, 0, 80, 100000);
    EXPECT_NEAR(area[0] / numeric, 1, 1e-9);
    EXPECT_NEAR(area[1], area[0] * 0.1, 1e-12);
    // The k error enters through d ln(area)/dk.
    const auto withK = Poisson::area({7, 0}, {4, 0.01}, {2, 0});
    // A central difference of ln(area) supplies the slope independently of the library. Multiplied
    // by the shape's error of 0.01 it gives the relative error of the area.
    const double dk = 1e-6;
    const double slope = (std::log(Poisson::area({7, 0}, {4 + dk, 0}, {2, 0})[0]) -
                          std::log(Poisson::area({7, 0}, {4 - dk, 0}, {2, 0})[0])) / (2 * dk);
    EXPECT_NEAR(withK[1], withK[0] * std::fabs(slope) * 0.01, 1e-7 * withK[0]);

    const auto half = Poisson::halfMaximumTimes(2, 4, 1e-12);
    // The result is optional and is dereferenced below, so the test has to stop here if it is
    // empty.
    ASSERT_TRUE(half);
    EXPECT_NEAR(Poisson::value((*half)[0], 2, 4, 7), 3.5, 1e-9);
    EXPECT_NEAR(Poisson::value((*half)[1], 2, 4, 7), 3.5, 1e-9);
    EXPECT_LT((*half)[0], 2);
    EXPECT_GT((*half)[1], 2);
}

// The thermal profile's area is the integral of the profile; the older
// formula with erf(a/√π) came out about 5 % low at a = 0.5.
TEST(LineProfiles, ThermalProfileAndItsArea) {
    const double t0 = 20, h = 3;
    for (double a : {0.5, 1.0, 2.0, 6.0}) {
        SCOPED_TRACE(a);
        EXPECT_DOUBLE_EQ(ModifiedGaussian::lteValue(t0, t0, a, h), h);
        // ∫h dt over t > 0, taken over u = t0/t (dt = t0·du/u²) because h
        // falls off only like 1/t² for late times.
        const double numeric = t0 * simpson([&](double u) {
            // Dividing t0 by u = 0 would fail at the first sample, so a tiny positive u stands in
            // for it.
            const double v = std::max(u, 1e-8); // the integrand's limit at u = 0
            // The factor 1/v² comes from the substitution, and t0 stands in front of the integral.
            // The upper limit 2 + 60/a leaves out only times so early that the profile contributes
            // practically nothing.
            return ModifiedGaussian::lteValue(t0 / v, t0, a, h) / (v * v);
        }, 0, 2 + 60 / a, 200000);
        const double area = ModifiedGaussian::lteArea(t0, a, h);
        EXPECT_NEAR(area / numeric, 1, 1e-7);
        // The older formula is compared only at the broadest profile of the series, where k is (1
        // + √33)/2, about 3.37.
        if (a == 0.5) {
            const double k = (1 + std::sqrt(1 + 8 / (a * a))) / 2;
            const double older = t0 * h * 1.2533141373155001 / (k * a) * std::exp((k - 1) * a * (k - 1) * a / 2) *
                                 (1 + std::erf(a / 1.7724538509055159));
            EXPECT_LT(older / numeric, 0.96);
        }
        const auto half = ModifiedGaussian::lteHalfMaximumTimes(t0, a, 1e-12);
        // A broad profile may have no half-maximum times within the search range, here 4 to 30,
        // and is then skipped. The check after the loop makes sure that the narrow profile does
        // yield them.
        if (half) {
            EXPECT_GE((*half)[0], 0.2 * t0);
            EXPECT_LE((*half)[1], 1.5 * t0);
            EXPECT_NEAR(ModifiedGaussian::lteValue((*half)[0], t0, a, h), h / 2, 1e-8);
            EXPECT_NEAR(ModifiedGaussian::lteValue((*half)[1], t0, a, h), h / 2, 1e-8);
        }
        const std::vector<double> times{5, 19, 20, 21, 30};
        // The vector form must equal the single-value form exactly, so both have to evaluate the
        // same expression.
        const auto values = ModifiedGaussian::lteProfile(times, t0, a, h);
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_EQ(values[i], ModifiedGaussian::lteValue(times[i], t0, a, h));
    }
    // The narrow profile (a = 6) has both half-maximum times inside the search intervals.
    EXPECT_TRUE(ModifiedGaussian::lteHalfMaximumTimes(t0, 6, 1e-12));
}
