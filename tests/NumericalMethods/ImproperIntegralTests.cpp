/*
 * Integrates functions with known integrals, one for each kind of endpoint trouble, and checks how
 * integration and polynomial extrapolation report failure. The rule passed to integrate has to
 * suit the integrand, such as a singular lower limit or an infinite range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NumericalMethods/linear/ImproperIntegral.hpp"
#include "NumericalMethods/NumericsError.hpp"

using namespace NumericalMethods;

TEST(ImproperIntegral, RulesReachKnownIntegrals) {
    const double inf = std::numeric_limits<double>::infinity();
    // The twin is a second enumerator for the same rule, so its result is compared for exact
    // equality, without a tolerance.
    struct Case {
        const char* title;
        ImproperIntegral rule, twin;
        std::function<double(double)> f;
        double a, b, expected;
    };
    const Case cases[] = {
        {"1/sqrt(x) on (0, 1]", ImproperIntegral::lowerSingularity, ImproperIntegral::midsql,
         [](double x) { return 1 / std::sqrt(x); }, 0, 1, 2},
        {"1/sqrt(1-x) on [0, 1)", ImproperIntegral::upperSingularity, ImproperIntegral::midsqu,
         [](double x) { return 1 / std::sqrt(1 - x); }, 0, 1, 2},
        {"exp(-x) on [0, inf)", ImproperIntegral::upperInfinity, ImproperIntegral::midexp,
         [](double x) { return std::exp(-x); }, 0, 12345, 1},
        {"1/x² on [1, inf)", ImproperIntegral::infiniteRange, ImproperIntegral::midinf,
         [](double x) { return 1 / (x * x); }, 1, inf, 1},
        {"sin on (0, pi)", ImproperIntegral::normal, ImproperIntegral::midpnt,
         [](double x) { return std::sin(x); }, 0, M_PI, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const double value = integrate(c.rule, c.f, c.a, c.b, 1e-10);
        EXPECT_NEAR(value, c.expected, 1e-8);
        EXPECT_EQ(integrate(c.twin, c.f, c.a, c.b, 1e-10), value);
    }
}

TEST(ImproperIntegral, NonConvergenceAndPolint) {
    // An integrand the extrapolation cannot settle within the refinements allowed.
    EXPECT_THROW(
        try {
            // The integrand oscillates ever faster towards 0 while its amplitude grows, so
            // successive refinements do not settle. The last argument limits their number to 8.
            integrate(ImproperIntegral::normal, [](double x) { return std::sin(1 / x) / x; }, 0, 1, 1e-12, 8);
        } catch (const NumericsError& e) {
            EXPECT_EQ(e.errorCase(), NumericsError::Case::rombergQuadratureError);
            // Rethrown so that the enclosing EXPECT_THROW still sees the error once its case has
            // been checked.
            throw;
        },
        NumericsError);

    // Neville through a parabola is exact.
    const auto [y, dy] = polint({0, 1, 2}, {1, 2, 5}, 3, 1.5);
    // The three points lie on 1 + x², which gives 3.25 at 1.5.
    EXPECT_DOUBLE_EQ(y, 1 + 1.5 * 1.5);
    EXPECT_TRUE(std::isfinite(dy));
    try {
        // Two equal abscissae make a denominator in Neville's scheme zero.
        polint({1, 1, 2}, {1, 2, 3}, 3, 0.5);
        // Reached only if polint returns instead of throwing.
        ADD_FAILURE();
    } catch (const NumericsError& e) {
        EXPECT_EQ(e.errorCase(), NumericsError::Case::polyInterpolationError);
    }
}
