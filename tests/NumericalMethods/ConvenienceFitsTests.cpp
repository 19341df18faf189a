/*
 * Checks the ready-made curve fits for Gaussian, power-law and log-normal shapes, from the model
 * functions through the start value checks to the fits themselves. The fits run on generated
 * curves with known parameters and a small repeatable disturbance, and must find those parameters
 * again. Log-normal statistics and their propagated errors are compared with closed formulas and
 * finite differences. Float variants are checked beside the double ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NumericalMethods/fitting/ConvenienceFits.hpp"
#include "NumericalMethods/fitting/MPFitError.hpp"

using namespace NumericalMethods;

namespace {

// Returns the message of the fit's error, after checking that it is an input error that names no
// parameter. If the fit succeeds, the returned text matches none of the expected messages, so the
// comparison fails.
std::string failure(const std::function<void()>& fit) {
    try {
        fit();
    } catch (const MPFitError& error) {
        EXPECT_EQ(error.errorCase(), MPFitError::Case::failedImproperInputParameters);
        EXPECT_EQ(error.parameter(), nullptr);
        return error.message();
    }
    return "no failure";
}

} // namespace

TEST(ConvenienceFits, Models) {
    const auto g = gaussModel(std::vector<double>{0, 1}, {2, 0, 1});
    EXPECT_EQ(g[0], 2);
    EXPECT_DOUBLE_EQ(g[1], 2 * std::exp(-0.5));
    // The first three values are height, centre and width; a fourth adds a constant and a fifth a
    // slope. At 2 that is 0.5 + 0.25 * 2 + exp(-2 * 2 / 2).
    EXPECT_DOUBLE_EQ(gaussModel(std::vector<double>{2}, {1, 0, 1, 0.5, 0.25})[0], 0.25 * 2 + 0.5 + std::exp(-2.0));
    EXPECT_DOUBLE_EQ(gaussModel(std::vector<double>{2}, {1, 0, 1, 0.5, 0.25, 0.125})[0],
                     0.5 + 0.25 * 2 + 0.125 * 4 + std::exp(-2.0));
    // Seven values fit no Gaussian form, and the model answers with an empty result instead of
    // throwing.
    EXPECT_TRUE(gaussModel(std::vector<double>{1}, {1, 2, 3, 4, 5, 6, 7}).empty());
    EXPECT_TRUE(gaussModel(std::vector<double>{}, {1, 2, 3}).empty());
    // The power law gives 3 * 2^2 = 12.
    EXPECT_EQ(logLogModel(std::vector<double>{2}, {3, 2})[0], 12);
    EXPECT_EQ(logNormalModel(std::vector<double>{1}, {1, 0, 1})[0], 1);
    // At 0 the factor 1 / x is infinite while the exponential is 0, and their product is not a
    // number.
    EXPECT_TRUE(std::isnan(logNormalModel(std::vector<double>{0}, {1, 0, 1})[0]));
    EXPECT_FLOAT_EQ(gaussModel(std::vector<float>{1}, {2, 0, 1})[0], 2 * std::exp(-0.5f));
    EXPECT_FLOAT_EQ(logLogModel(std::vector<float>{2}, {3, 2})[0], 12);
}

TEST(ConvenienceFits, StartValueChecks) {
    const std::vector<double> x{1, 2, 3, 4}, y{1, 2, 3, 4}, e{1, 1, 1, 1};
    EXPECT_EQ(failure([&] { gaussFit(x, y, e, {1, 2}, false); }), "a needs to have 3 or more elements!");
    EXPECT_EQ(failure([&] { gaussFit(std::vector<float>{1, 2}, {1, 2}, {1, 1}, {1, 2}, false); }),
              "a needs to have 3 or more elements!");
    // More start values than the model has parameters: refused, never a model without values.
    EXPECT_EQ(failure([&] { gaussFit(x, y, e, {1, 2, 3, 4, 5, 6, 7}, false); }), "a can have at most 6 elements!");
    EXPECT_EQ(failure([&] { logLogFit(x, y, e, {1}, false); }), "logLogFit(): a needs to 2 elements!");
    EXPECT_EQ(failure([&] { logLogFit(x, y, e, {1, 2, 3}, false); }), "logLogFit(): a needs to 2 elements!");
    EXPECT_EQ(failure([&] { logLogFit(std::vector<float>{1, 2}, {1, 2}, {1, 1}, {1}, false); }),
              "logLogFit(): a needs to 2 elements!");
    // Three is only the lower limit here; the fit below accepts a fourth value.
    EXPECT_EQ(failure([&] { logNormalFit(x, y, e, {1, 2}, false); }), "logNormalFit: Need 3 input parameters");
}

TEST(ConvenienceFits, FitsRecoverTheirCurves) {
    std::vector<double> x, gauss, quadratic, power, lognormal, errors;
    for (int i = 1; i <= 60; ++i) {
        const double t = 0.1 * i;
        // The disturbance stays within 0.002, well under the stated error of 0.01, and is the same
        // on every run.
        const double wiggle = 0.002 * std::sin(13.0 * i);
        x.push_back(t);
        // The width enters squared, so 0.36 stands for a width of 0.6.
        gauss.push_back(4 * std::exp(-0.5 * (t - 3) * (t - 3) / 0.36) + wiggle);
        quadratic.push_back(4 * std::exp(-0.5 * (t - 3) * (t - 3) / 0.36) + 1 + 0.5 * t - 0.05 * t * t + wiggle);
        // The disturbance is relative here, since the curve rises from below 0.1 to more than 30.
        power.push_back(2.5 * std::pow(t, 1.5) * (1 + wiggle));
        lognormal.push_back((3 / t) * std::exp(-0.5 * std::pow((std::log(t) - 0.8) / 0.4, 2)) + wiggle);
        errors.push_back(0.01);
    }
    auto g = gaussFit(x, gauss, errors, {3, 2.8, 0.5}, false);
    EXPECT_NEAR(g.parameters[0], 4, 1e-2);
    EXPECT_NEAR(g.parameters[1], 3, 1e-3);
    EXPECT_NEAR(g.parameters[2], 0.6, 1e-3);
    // Six start values switch on the constant, linear and quadratic terms beside the peak.
    auto q = gaussFit(x, quadratic, errors, {3, 2.8, 0.5, 0, 0, 0}, false);
    EXPECT_NEAR(q.parameters[3], 1, 2e-2);
    EXPECT_NEAR(q.parameters[5], -0.05, 2e-3);
    auto p = logLogFit(x, power, errors, {1, 1}, false);
    EXPECT_NEAR(p.parameters[0], 2.5, 1e-2);
    EXPECT_NEAR(p.parameters[1], 1.5, 1e-2);
    auto l = logNormalFit(x, lognormal, errors, {2, 1, 0.5, 9}, false);
    EXPECT_EQ(l.parameters.size(), 4u);
    EXPECT_EQ(l.parameters[3], 9); // free, but not in the model
    EXPECT_NEAR(l.parameters[1], 0.8, 1e-3);
    EXPECT_NEAR(l.parameters[2], 0.4, 1e-3);

    // The float variant returns a pair, parameters first and their errors second, instead of the
    // result structure.
    const auto single = gaussFit(std::vector<float>(x.begin(), x.end()), std::vector<float>(gauss.begin(), gauss.end()),
                                 std::vector<float>(errors.begin(), errors.end()), {3, 2.8f, 0.5f}, false);
    EXPECT_EQ(single.first.size(), g.parameters.size());
    EXPECT_EQ(single.second.size(), g.parameterErrors.size());
    EXPECT_NEAR(single.first[1], 3, 1e-3);
}

TEST(ConvenienceFits, LogNormalStatistics) {
    // The parameters are height, mu and sigma, followed by their errors. For mu = 0 and sigma = 1
    // the mean is exp(0.5), the variance e * (e - 1) and the mode exp(-1), in that order, each
    // with its error behind it.
    const auto s = logNormalStatistics(std::vector<double>{1, 0, 1}, std::vector<double>{0, 0.1, 0.05});
    ASSERT_TRUE(s);
    const double e = std::exp(1.0);
    EXPECT_DOUBLE_EQ((*s)[0][0], std::exp(0.5));
    EXPECT_DOUBLE_EQ((*s)[1][0], e * (e - 1));
    EXPECT_DOUBLE_EQ((*s)[2][0], std::exp(-1.0));
    // Propagated errors against finite differences of the statistics.
    const auto mean = [](double mu, double sigma) { return std::exp(mu + sigma * sigma / 2); };
    const double h = 1e-7;
    const double dMu = (mean(h, 1) - mean(-h, 1)) / (2 * h), dSigma = (mean(0, 1 + h) - mean(0, 1 - h)) / (2 * h);
    // The errors of mu and sigma add in quadrature, each weighted by the slope of the statistic.
    // The height has no part in it.
    EXPECT_NEAR((*s)[0][1], std::hypot(dMu * 0.1, dSigma * 0.05), 1e-7);
    const auto variance = [](double mu, double sigma) {
        return std::exp(2 * mu + sigma * sigma) * (std::exp(sigma * sigma) - 1);
    };
    // The same central differences for the variance; the tolerance is wider because its slopes are
    // larger.
    const double vMu = (variance(h, 1) - variance(-h, 1)) / (2 * h);
    const double vSigma = (variance(0, 1 + h) - variance(0, 1 - h)) / (2 * h);
    EXPECT_NEAR((*s)[1][1], std::hypot(vMu * 0.1, vSigma * 0.05), 1e-6);
    // Two parameters are too few, which gives no result instead of an error.
    EXPECT_FALSE(logNormalStatistics(std::vector<double>{1, 0}, std::vector<double>{0, 0}));
    const auto single = logNormalStatistics(std::vector<float>{1, 0, 1}, std::vector<float>{0, 0.1f, 0.05f});
    EXPECT_FLOAT_EQ((*single)[0][0], std::exp(0.5f));
    // This variant takes doubles but returns floats.
    EXPECT_FLOAT_EQ((*logNormalStatisticsSingle(std::vector<double>{1, 0, 1}, {0, 0.1, 0.05}))[2][0],
                    float(std::exp(-1.0)));
}
