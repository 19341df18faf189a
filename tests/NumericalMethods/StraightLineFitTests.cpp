#include <gtest/gtest.h>

#include <cmath>

#include "NumericalMethods/NumericsError.hpp"
#include "NumericalMethods/fitting/StraightLineFit.hpp"

using NumericalMethods::fitStraightLine;

TEST(StraightLineFit, ExactLineUnweighted) {
    const auto fit = fitStraightLine(std::vector<double>{0, 1, 2}, {1, 3, 5}, {});
    EXPECT_NEAR(fit.coefficients[0], 1, 1e-15);
    EXPECT_NEAR(fit.coefficients[1], 2, 1e-15);
    EXPECT_NEAR(fit.chi2, 0, 1e-28);
    EXPECT_NEAR(fit.errors[0], 0, 1e-13);
    EXPECT_NEAR(fit.errors[1], 0, 1e-13);
    EXPECT_EQ(fit.q, 1);
}

// Against numpy.polyfit (weighted, cov='unscaled') computed once:
// x = [1, 2, 3, 4, 5], y = [2.1, 3.9, 6.2, 7.8, 10.1], sigma = [0.1, 0.2, 0.1, 0.2, 0.1].
TEST(StraightLineFit, WeightedAgreesWithNumpy) {
    const std::vector<double> x{1, 2, 3, 4, 5}, y{2.1, 3.9, 6.2, 7.8, 10.1}, s{0.1, 0.2, 0.1, 0.2, 0.1};
    const auto fit = fitStraightLine(x, y, s);
    EXPECT_NEAR(fit.coefficients[1], 1.9970588235294116, 1e-12);
    EXPECT_NEAR(fit.coefficients[0], 0.10168067226891066, 1e-12);
    EXPECT_NEAR(fit.errors[1], 0.03429971702850178, 1e-12);
    EXPECT_NEAR(fit.errors[0], 0.11595420713048969, 1e-12);
    EXPECT_NEAR(fit.chi2, 4.224789915966397, 1e-10);
    // q = Q(1.5, chi2/2) = scipy.special.gammaincc(1.5, 2.1123949579831985)
    EXPECT_NEAR(fit.q, 0.23819163455484188, 2e-6);

    const auto single = fitStraightLine(std::vector<float>(x.begin(), x.end()), std::vector<float>(y.begin(), y.end()),
                                        std::vector<float>(s.begin(), s.end()));
    EXPECT_NEAR(single.coefficients[1], 1.9970588f, 1e-5);
    EXPECT_NEAR(single.q, 0.2381916f, 2e-6);
}

TEST(StraightLineFit, GoodnessOfFitAndDegenerateCases) {
    // Weighted with two points: chi2 0 and q 1 without the incomplete gamma.
    auto two = fitStraightLine(std::vector<double>{0, 1}, {1, 2}, {0.1, 0.1});
    EXPECT_NEAR(two.chi2, 0, 1e-20);
    EXPECT_EQ(two.q, 1);
    // Scatter far beyond sigma: q close to 0.
    auto bad = fitStraightLine(std::vector<double>{0, 1, 2, 3, 4, 5}, {0, 5, -3, 6, -4, 8}, std::vector<double>(6, 0.01));
    EXPECT_LT(bad.q, 1e-6);
    // Unweighted with two points: the scatter factor is 0/0.
    auto unweighted = fitStraightLine(std::vector<double>{0, 1}, {1, 2}, {});
    EXPECT_TRUE(std::isnan(unweighted.errors[0]));
    // One distinct abscissa: non-finite coefficients for the caller to reject.
    auto flat = fitStraightLine(std::vector<double>{2, 2, 2}, {1, 2, 3}, {});
    EXPECT_FALSE(std::isfinite(flat.coefficients[1]));
    // Short arrays are refused, not read past.
    EXPECT_THROW(fitStraightLine(std::vector<double>{0, 1, 2}, {1, 2}, {}), NumericalMethods::NumericsError);
    EXPECT_THROW(fitStraightLine(std::vector<double>{0, 1, 2}, {1, 2, 3}, {1}), NumericalMethods::NumericsError);
}
