#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "NumericalMethods/fitting/Lasso.hpp"
#include "NumericalMethods/NumericsError.hpp"
#include "TestLog/LogCapture.hpp"

using namespace NumericalMethods;

namespace {

struct Reference {
    std::vector<std::vector<double>> x;
    std::vector<double> y;
    struct Case { double tau, lambda, objective; };
    std::vector<Case> cases;
};

Reference load() {
    Reference r;
    std::ifstream file(std::string(CORVALE_TEST_DATA) + "/NumericalMethods/lasso-reference.txt");
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "y") {
            double v;
            while (fields >> v) r.y.push_back(v);
        } else if (tag == "case") {
            Reference::Case c{};
            fields >> c.tau >> c.lambda >> c.objective;
            r.cases.push_back(c);
        }
    }
    const size_t n = r.y.size();
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n - 1);
        r.x.push_back({1, t, t * t, t * t * t});
    }
    return r;
}

double objective(const Reference& r, const LassoResult& fit, double tau, double lambda) {
    double g = 0;
    for (double residual : fit.residuals) g += residual > 0 ? tau * residual : (tau - 1) * residual;
    for (size_t k = 1; k < fit.coefficients.size(); ++k) g += lambda / 2 * std::fabs(fit.coefficients[k]);
    (void)r;
    return g;
}

} // namespace

// Against the optimum of the same penalised quantile regression found once by
// scipy's linear-programming solver.
TEST(Lasso, ReachesTheLinearProgrammingOptimum) {
    const Reference r = load();
    ASSERT_EQ(r.y.size(), 30u);
    ASSERT_EQ(r.cases.size(), 4u);
    for (const auto& c : r.cases) {
        SCOPED_TRACE(c.tau);
        TestLog::LogCapture log("NumericalMethods", spdlog::level::debug);
        testing::internal::CaptureStdout();
        const auto fit = lasso(r.x, r.y, c.tau, c.lambda, 0.9994999766349792, 1e-6);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        const std::string printed = log.text();
        ASSERT_EQ(fit.coefficients.size(), 4u);
        EXPECT_NEAR(objective(r, fit, c.tau, c.lambda), c.objective, 1e-5 * std::max(1.0, c.objective));
        EXPECT_EQ(fit.iterations[2], 30 + 3);
        EXPECT_EQ(fit.tau, c.tau);
        ASSERT_TRUE(fit.sic && fit.gacv);
        EXPECT_TRUE(std::isfinite(*fit.sic));
        EXPECT_NE(printed.find("debug|info: 0 number of iterrations: ["), std::string::npos);
        EXPECT_NE(printed.find(" gacv: "), std::string::npos);
        // Residuals over the data rows only.
        for (size_t i = 0; i < r.y.size(); ++i) {
            double fitted = 0;
            for (size_t j = 0; j < 4; ++j) fitted += fit.coefficients[j] * r.x[i][j];
            EXPECT_NEAR(fit.residuals[i], r.y[i] - fitted, 1e-12);
        }
    }
}

TEST(Lasso, FailuresAndDegenerateDesigns) {
    EXPECT_THROW(lasso({{1, 2}}, {1, 2}, 0.5, 0, 0.9995, 1e-6), NumericsError);
    EXPECT_THROW(lasso({}, {}, 0.5, 0, 0.9995, 1e-6), NumericsError);
    // Linearly dependent columns: no coefficients, residuals equal the observations.
    TestLog::LogCapture log("NumericalMethods", spdlog::level::debug);
    const auto fit = lasso({{1, 1}, {1, 1}, {1, 1}, {1, 1}}, {1, 2, 3, 4}, 0.5, 0, 0.9995, 1e-6);
    const std::string printed = log.text();
    EXPECT_TRUE(fit.coefficients.empty());
    EXPECT_EQ(fit.residuals, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(printed.rfind("debug|info: 2", 0), 0u) << printed;
}

// A fit through every observation has no degrees of freedom left: no GACV is
// printed as a number, and an exact one has no Schwarz criterion.
TEST(Lasso, DegenerateFitsHaveNoCriteria) {
    TestLog::LogCapture log("NumericalMethods", spdlog::level::debug);
    const auto fit = lasso({{1, 0}, {1, 1}}, {2, 5}, 0.5, 0, 0.9995, 1e-9);
    const std::string printed = log.text();
    ASSERT_EQ(fit.coefficients.size(), 2u);
    EXPECT_NEAR(fit.coefficients[0], 2, 1e-6);
    EXPECT_NEAR(fit.coefficients[1], 3, 1e-6);
    EXPECT_FALSE(fit.gacv);
    EXPECT_NE(printed.find(" df: 2.0 gacv: none sic: "), std::string::npos) << printed;
    EXPECT_EQ(printed.find("nan"), std::string::npos) << printed;
    EXPECT_EQ(printed.find(" inf"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("-inf"), std::string::npos) << printed;
}

// A fit with zero fidelity whose zero observations leave degrees of freedom:
// its GACV is 0 and its Schwarz criterion −∞, so it beats every other fit.
TEST(Lasso, AnExactFitScoresMinusInfinity) {
    TestLog::LogCapture log("NumericalMethods", spdlog::level::debug);
    const auto fit = lasso({{1}, {1}, {1}}, {0, 0, 0}, 0.5, 0, 0.9995, 1e-6);
    const std::string printed = log.text();
    ASSERT_EQ(fit.coefficients.size(), 1u);
    EXPECT_EQ(fit.residuals, (std::vector<double>{0, 0, 0}));
    ASSERT_TRUE(fit.gacv);
    EXPECT_EQ(*fit.gacv, 0);
    ASSERT_TRUE(fit.sic);
    EXPECT_EQ(*fit.sic, -std::numeric_limits<double>::infinity());
    EXPECT_NE(printed.find("g: 0.0 df: 0.0 gacv: 0.0 sic: -inf"), std::string::npos) << printed;
}

// The solver on its own: a starting gap within tolerance runs no iteration,
// and the third counter is the number of rows.
TEST(Lasso, FrischNewtonSolvesTheBoundedProgram) {
    TestLog::LogCapture log("NumericalMethods", spdlog::level::debug);
    // min −y·x subject to Σx = 1.5, 0 ≤ x ≤ 1: the two largest y take the weight.
    const auto solved = frischNewton({{1}, {1}, {1}}, {-1, -3, -2}, {1.5}, {1, 1, 1}, {0.5, 0.5, 0.5}, 75, 0.9995,
                                     1e-9);
    const auto idle = frischNewton({{1}}, {0}, {0.5}, {1}, {0.5}, 75, 0.9995, 1e-6);
    const std::string printed = log.text();
    ASSERT_EQ(solved.y.size(), 1u);
    EXPECT_NEAR(-solved.y[0], 2, 1e-6); // the dual price of the constraint is the marginal y
    EXPECT_EQ(solved.counters[2], 3);
    EXPECT_EQ(solved.info, 0);
    EXPECT_EQ(idle.counters, (std::array<int64_t, 3>{0, 0, 1}));
    EXPECT_NE(printed.find("#: 0 gap: "), std::string::npos);
    EXPECT_THROW(frischNewton({{1, 2}}, {0}, {1}, {1}, {0.5}, 75, 0.9995, 1e-6), NumericsError);
}
