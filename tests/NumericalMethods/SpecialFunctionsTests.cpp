/*
 * Checks the gamma, digamma and scaled error functions and the Gaussian kernel. A text fixture
 * supplies reference values, and the other tests use exact identities, edge cases and the symmetry
 * of the kernel. Failures of the incomplete gamma function show up as a returned 0 with a warning
 * in the log, while the inverse error function returns an optional that has to be tested before
 * use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "NumericalMethods/profiles/ErrorFunctions.hpp"
#include "NumericalMethods/profiles/Fadeeva.hpp"
#include "NumericalMethods/profiles/SpecialFunctions.hpp"
#include "TestLog/LogCapture.hpp"

using NumericalMethods::ErrorFunctions;
using NumericalMethods::SpecialFunctions;

// Against values computed once with scipy.special and stored as a fixture.
TEST(SpecialFunctions, AgreeWithScipy) {
    std::ifstream file(std::string(CORVALE_TEST_DATA) + "/NumericalMethods/special-functions.txt");
    ASSERT_TRUE(file);
    std::string line;
    int checked = 0;
    while (std::getline(file, line)) {
        // Blank lines and lines starting with # carry no data. The others hold a function name,
        // its arguments and last the expected value.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string function;
        fields >> function;
        // Adds the fixture line to a failure message, since the loop itself does not say which
        // entry was being checked.
        SCOPED_TRACE(line);
        if (function == "logGamma") {
            double x, expected;
            fields >> x >> expected;
            // The Lanczos series is good to about 2e-10 of ln Γ's scale.
            EXPECT_NEAR(SpecialFunctions::logGamma(x), expected, 2e-10 * std::max(1.0, std::fabs(expected)));
        } else if (function == "gammaQ") {
            double a, x, expected;
            fields >> a >> x >> expected;
            // Single precision with EPS 3e-7.
            EXPECT_NEAR(SpecialFunctions::gammaQ(float(a), float(x)), expected, 2e-6 + 2e-6 * expected);
        } else if (function == "digamma") {
            double x, expected;
            fields >> x >> expected;
            // The tolerance is relative for results above 1 in magnitude and absolute below, so
            // that values near a zero of the function do not demand impossible precision.
            EXPECT_NEAR(ErrorFunctions::digamma(x), expected, 1e-13 * std::max(1.0, std::fabs(expected)));
        } else if (function == "erfcxinv") {
            double y, expected;
            fields >> y >> expected;
            const auto x = ErrorFunctions::erfcxinv(y, 1e-12);
            ASSERT_TRUE(x);
            EXPECT_NEAR(*x, expected, 2e-12 * std::max(1.0, std::fabs(expected)));
        } else {
            FAIL() << "unknown function";
        }
        ++checked;
    }
    // Without this count an empty or shortened fixture would pass with hardly anything compared.
    EXPECT_GT(checked, 45);
}

TEST(SpecialFunctions, IncompleteGammaPathsAndFailures) {
    // For a = 1 the function is exp(-x). The switch at a + 1 = 2 sends 0.1 and 1 through the
    // series, 4 and 20 through the continued fraction.
    for (float x : {0.1f, 1.f, 4.f, 20.f}) EXPECT_NEAR(SpecialFunctions::gammaQ(1, x), std::exp(-x), 1e-6);
    float gln = 0;
    // x = a + 1 takes the continued fraction.
    EXPECT_EQ(SpecialFunctions::gammaQ(2, 3), SpecialFunctions::gammaContinuedFraction(2, 3, gln));
    // The last argument receives ln Γ(a), and Γ(2) = 1 gives 0.
    EXPECT_NEAR(gln, 0, 1e-7);

    TestLog::LogCapture log("NumericalMethods", spdlog::level::info);
    testing::internal::CaptureStdout();
    // x = 0 is refused just like a negative a, so a 0 from gammaQ can also mean invalid arguments;
    // only the log tells the two apart.
    EXPECT_EQ(SpecialFunctions::gammaQ(0.5f, 0), 0);
    EXPECT_EQ(SpecialFunctions::gammaQ(-1, 2), 0);
    EXPECT_EQ(SpecialFunctions::gammaSeries(2, -1, gln), 0);
    EXPECT_EQ(SpecialFunctions::gammaSeries(1e6f, 1e6f - 10, gln), 0); // 100 terms do not converge
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(log.text(), "warning|Invalid arguments in routine gammaQ\nwarning|Invalid arguments in routine gammaQ\n"
                          "warning|gammaSeries: x < 0\nwarning|gammaSeries: a too large, maxIterations too small\n");
}

TEST(SpecialFunctions, DigammaExactValuesAndRecurrences) {
    EXPECT_EQ(ErrorFunctions::digamma(1), -0.5772156649015329);
    // Follows from ψ(x + 1) = ψ(x) + 1/x: adding 1 to ψ(1) gives ψ(2), and adding 1/2 to that
    // gives ψ(3).
    EXPECT_EQ(ErrorFunctions::digamma(2), 0.42278433509846713);
    EXPECT_EQ(ErrorFunctions::digamma(3), 0.9227843350984671);
    // The closed form is ψ(1/2) = -γ - 2 ln 2.
    EXPECT_NEAR(ErrorFunctions::digamma(0.5), -0.5772156649015329 - 2 * 0.6931471805599453, 1e-14);
    EXPECT_DOUBLE_EQ(ErrorFunctions::digamma(0.5), ErrorFunctions::digamma(1.5) - 2);
    EXPECT_TRUE(std::isnan(ErrorFunctions::digamma(std::nan(""))));
    EXPECT_EQ(ErrorFunctions::digamma(INFINITY), INFINITY);
}

TEST(SpecialFunctions, ErfcxInverse) {
    // The asymptotic regime returns the first guess without a search.
    const double y = 1e-6;
    // For large x, erfcx(x) is close to 1 / (x√π); inverting this and adding the next correction
    // gives the expression, whose constant is √π. Equality is exact because no search step may
    // alter it.
    EXPECT_EQ(*ErrorFunctions::erfcxinv(y, 1e-9), 1 / (y * 1.7724538509055159) + y * 1.7724538509055159 / 2);
    EXPECT_NEAR(*ErrorFunctions::erfcxinv(1, 1e-12), 0, 1e-12);
    // erfcx falls steadily through 1 at x = 0, so the values below 1 have positive inverses and
    // those above 1 negative ones.
    for (double v : {0.2, 0.7, 2.0, 50.0}) {
        const auto x = ErrorFunctions::erfcxinv(v, 1e-13);
        ASSERT_TRUE(x);
        EXPECT_NEAR(NumericalMethods::Fadeeva::erfcx(*x), v, 1e-11 * v);
    }
    EXPECT_EQ(ErrorFunctions::erfcx(0.5), NumericalMethods::Fadeeva::erfcx(0.5));
}

TEST(SpecialFunctions, GaussianKernel) {
    const auto centred = SpecialFunctions::gaussianKernel(10, false, false);
    // The width is the full width at half maximum, so sigma is 10 / 2.35482 ≈ 4.25. The 13 taps
    // are the peak at index 6 and 6 on either side, in line with 1.5 sigma ≈ 6.37 cut to an
    // integer.
    ASSERT_EQ(centred.size(), 13u);
    EXPECT_EQ(centred[6], 1);
    EXPECT_EQ(centred[5], centred[7]);
    const float sigma = 10 / 2.35482f;
    EXPECT_FLOAT_EQ(centred[0], std::exp(-0.5f * (6 / sigma) * (6 / sigma)));
    const auto wrapped = SpecialFunctions::gaussianKernel(10, false, true);
    ASSERT_EQ(wrapped.size(), 13u);
    // The wrapped layout puts the peak first and the negative offsets at the end, so indices 1 and
    // 12 are its two neighbours.
    EXPECT_EQ(wrapped[0], 1);
    EXPECT_EQ(wrapped[1], wrapped[12]);
    EXPECT_EQ(wrapped[1], centred[7]);
    const auto normalized = SpecialFunctions::gaussianKernel(10, true, false);
    // The peak becomes 1 / (sigma √(2π)), from the formula rather than from the sum of the taps.
    EXPECT_FLOAT_EQ(normalized[6], 1 / (10 * 2.5066283f / 2.35482f));
    EXPECT_TRUE(SpecialFunctions::gaussianKernel(-3, false, false).empty());
    EXPECT_TRUE(SpecialFunctions::gaussianKernel(NAN, false, false).empty());
}

TEST(SpecialFunctions, GaussianKernelCutToAReach) {
    // The cut kernel holds the middle of the full one, normalised alike.
    const auto full = SpecialFunctions::gaussianKernel(100, true, false);
    ASSERT_EQ(full.size(), 127u);
    const auto cut = SpecialFunctions::gaussianKernel(100, true, false, 10);
    // The peak of the full kernel is at index 63. A reach of 10 keeps indices 53 to 73, and the
    // end iterator is one past them.
    EXPECT_EQ(cut, std::vector<float>(full.begin() + 53, full.begin() + 74));
    // A reach beyond the 63 taps on each side changes nothing, 0 leaves the peak alone, and a
    // negative one gives an empty kernel.
    EXPECT_EQ(SpecialFunctions::gaussianKernel(100, true, false, 1000), full);
    EXPECT_EQ(SpecialFunctions::gaussianKernel(100, true, false, 0).size(), 1u);
    EXPECT_TRUE(SpecialFunctions::gaussianKernel(100, true, false, -1).empty());
    // A width far beyond any signal costs only the reach.
    EXPECT_EQ(SpecialFunctions::gaussianKernel(1e15f, true, false, 4).size(), 9u);
}
