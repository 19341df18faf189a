/*
 * Fits NIST reference problems with MPFit and with cminpack's lmdif from the same starting points
 * and compares the two with each other and with the certified values. Both wrappers evaluate the
 * same model function of the data set and return an Outcome, so parameters, chi-square and status
 * can be set side by side. A second test builds its own data and demands exactly equal parameters,
 * which only makes sense with the fitter's slower norm switched on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <cminpack.h>

#include "NistReference.hpp"
#include "NumericalMethods/fitting/MPFit.hpp"

using namespace NumericalMethods;

namespace {

const std::string nistDirectory = std::string(CORVALE_TEST_DATA) + "/NumericalMethods/nist-strd";

struct Outcome {
    std::vector<double> parameters;
    double chiSquare = 0;
    int status = 0;
};

Outcome fitWithMPFit(const NistReference::Dataset& set, const std::vector<double>& start, MPFitResult* full = nullptr) {
    MPFit fitter([&set](const std::vector<double>& x, const std::vector<double>& p,
                        const std::optional<std::vector<double>>&) {
        std::vector<double> values(x.size());
        for (size_t i = 0; i < x.size(); ++i) values[i] = set.model(x[i], p.data());
        return values;
    });
    MPFit::ParameterList parameters;
    for (double value : start) parameters.push_back(ParameterInfo::make({.value = value}));
    // No errors or weights are passed, so the residuals are unweighted and the covariance is not
    // yet scaled by the scatter of the data. The three 1e-10 tolerances match those given to
    // lmdif.
    auto result = fitter.fitData(set.x, set.y, std::nullopt, std::nullopt, parameters, std::nullopt, false, 1, 1e-10,
                                 1e-10, 1e-10);
    if (full) *full = result;
    return {result.parameters, result.chiSquare, static_cast<int>(Support::rawValue(fitter.fitStatus))};
}

// Callback for lmdif, which hands the data set back through the untyped pointer. Returning 0 lets
// the run go on; a negative value would stop it.
int residuals(void* p, int m, int, const double* b, double* fvec, int) {
    const auto& set = *static_cast<const NistReference::Dataset*>(p);
    for (int i = 0; i < m; ++i) fvec[i] = set.y[i] - set.model(set.x[i], b);
    return 0;
}

Outcome fitWithMinpack(const NistReference::Dataset& set, const std::vector<double>& start) {
    const int m = static_cast<int>(set.x.size()), n = static_cast<int>(start.size());
    std::vector<double> b = start, fvec(m), diag(n), fjac(m * n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(m);
    std::vector<int> ipvt(n);
    int nfev = 0;
    // The evaluation limit of 200·(n + 1) allows for about 200 iterations of n Jacobian columns
    // plus one trial point. The 0 after it makes lmdif take its difference step from machine
    // precision, mode 1 lets it scale the variables itself, and 100 is the initial step factor.
    // The const_cast is needed only for the pointer type, since the callback just reads the set.
    const int info = lmdif(residuals, const_cast<NistReference::Dataset*>(&set), m, n, b.data(), fvec.data(), 1e-10,
                           1e-10, 1e-10, 200 * (n + 1), 0, diag.data(), 1, 100, 0, &nfev, fjac.data(), m,
                           ipvt.data(), qtf.data(), wa1.data(), wa2.data(), wa3.data(), wa4.data());
    double chi = 0;
    for (double f : fvec) chi += f * f;
    return {b, chi, info};
}

} // namespace

// Every set from both NIST starting points reaches the certified values
// (standard deviations from the unscaled covariance times chi²/dof) and agrees
// with MINPACK's lmdif run on the same problem; MGH09 from its first start
// heads for the minimum at infinity and stops at the iteration limit, as
// lmdif stops at its evaluation limit.
TEST(MPFitNist, ReachesCertifiedValuesAndAgreesWithMinpack) {
    for (const char* name : {"Misra1a", "Chwirut2", "Lanczos3", "Gauss1", "DanWood", "Thurber", "MGH09", "Eckerle4"}) {
        const auto set = NistReference::load(nistDirectory, name);
        ASSERT_EQ(set.x.size(), set.y.size());
        ASSERT_GT(set.x.size(), 5u) << name;
        for (int s = 1; s <= 2; ++s) {
            SCOPED_TRACE(std::string(name) + " start " + std::to_string(s));
            const auto& start = s == 1 ? set.start1 : set.start2;
            MPFitResult result;
            const auto ours = fitWithMPFit(set, start, &result);
            const auto minpack = fitWithMinpack(set, start);
            // The raw status values use the same numbers as lmdif's info, so they can be compared
            // directly, including the one for reaching the limit.
            EXPECT_EQ(ours.status, minpack.status);
            // This run never gets to the certified minimum, so the test checks only that it
            // stopped at the limit with a larger chi-square and skips the comparisons below.
            if (std::string(name) == "MGH09" && s == 1) {
                EXPECT_EQ(ours.status, static_cast<int>(Support::rawValue(MPFitStatus::successMaxIterations)));
                EXPECT_GT(ours.chiSquare, set.residualSumOfSquares);
                continue;
            }
            EXPECT_NEAR(ours.chiSquare / set.residualSumOfSquares, 1, 1e-8);
            EXPECT_EQ(result.degreesOfFreedom, static_cast<int64_t>(set.x.size() - start.size()));
            // With unit weights the covariance lacks the variance of the data, which chi²/dof
            // estimates. The certified deviations include it, while parameterErrors is the plain
            // root of the covariance diagonal.
            const double scale = result.chiSquare / static_cast<double>(result.degreesOfFreedom);
            ASSERT_TRUE(result.covariance);
            // Lanczos3's data carry five digits: its minimum is flat enough that the
            // last rounding of a step moves the parameters by a few 1e-5.
            const double agreement = std::string(name) == "Lanczos3" ? 1e-4 : 2e-5;
            for (size_t k = 0; k < start.size(); ++k) {
                EXPECT_NEAR(ours.parameters[k] / set.certified[k], 1, agreement) << "b" << k + 1;
                EXPECT_NEAR(ours.parameters[k] / minpack.parameters[k], 1, 1e-4) << "b" << k + 1;
                const double deviation = std::sqrt((*result.covariance)[k][k] * scale);
                EXPECT_NEAR(deviation / set.certifiedDeviation[k], 1, 2.5 * agreement) << "b" << k + 1;
                EXPECT_DOUBLE_EQ(result.parameterErrors[k], std::sqrt((*result.covariance)[k][k]));
            }
        }
    }
}

// A long, badly conditioned problem (a sum of three close exponentials on 2000
// points): with MINPACK's careful norm the fitter takes lmdif's steps exactly,
// so the fitted values agree bit for bit.
TEST(MPFitNist, FollowsLmdifBitForBit) {
    NistReference::Dataset set;
    set.model = [](double x, const double* b) {
        return b[0] * std::exp(-b[1] * x) + b[2] * std::exp(-b[3] * x) + b[4] * std::exp(-b[5] * x);
    };
    const double truth[] = {0.0951, 1.0, 0.8607, 3.0, 1.5576, 5.0};
    for (int i = 0; i < 2000; ++i) {
        const double x = 0.0006 * i;
        set.x.push_back(x);
        // The small sine ripple stands in for noise: it is repeatable and keeps the residuals from
        // vanishing at the true parameters.
        set.y.push_back(set.model(x, truth) + 1e-6 * std::sin(97.0 * i));
    }
    const std::vector<double> start{1.2, 0.3, 5.6, 5.5, 6.5, 7.6};
    MPFit fitter([&set](const std::vector<double>& x, const std::vector<double>& p,
                        const std::optional<std::vector<double>>&) {
        std::vector<double> values(x.size());
        for (size_t i = 0; i < x.size(); ++i) values[i] = set.model(x[i], p.data());
        return values;
    });
    // lmdif uses the careful norm. The fast one can round differently in the last bit, and over
    // many steps that would break the exact comparison below.
    fitter.fastNorm = false;
    fitter.maxIterations = 1000;
    MPFit::ParameterList parameters;
    for (double value : start) parameters.push_back(ParameterInfo::make({.value = value}));
    const auto ours = fitter.fitData(set.x, set.y, std::nullopt, std::nullopt, parameters, std::nullopt, false, 1,
                                     1e-10, 1e-10, 1e-10);
    const auto minpack = fitWithMinpack(set, start);
    EXPECT_EQ(static_cast<int>(Support::rawValue(fitter.fitStatus)), minpack.status);
    for (size_t k = 0; k < start.size(); ++k) EXPECT_EQ(ours.parameters[k], minpack.parameters[k]) << "b" << k + 1;
}
