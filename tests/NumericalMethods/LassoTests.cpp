#include "NumericalMethods/Lasso.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "NumericalMethods/NumericsError.hpp"
#include "NumericalMethods/SplineDesign.hpp"

using namespace NumericalMethods;

TEST(Lasso, QuantileRegression) {
    testing::internal::CaptureStdout();
    // Intercept only: the median (τ = 0.5) and the upper quantile.
    const std::vector<std::vector<double>> ones(5, std::vector<double>{1});
    const auto median = lasso(ones, {1, 2, 3, 10, 4}, 0.5, 0, 0.9995, 1e-6);
    ASSERT_EQ(median.coefficients.size(), 1u);
    EXPECT_NEAR(median.coefficients[0], 3, 1e-4);
    EXPECT_EQ(median.iterations[2], 5);
    // An exact straight line is interpolated: every residual vanishes.
    std::vector<std::vector<double>> design;
    std::vector<double> y;
    for (int i = 0; i < 8; ++i) {
        design.push_back({1, double(i)});
        y.push_back(2 + 3 * i);
    }
    const auto line = lasso(design, y, 0.3, 0, 0.9995, 1e-8);
    ASSERT_EQ(line.coefficients.size(), 2u);
    EXPECT_NEAR(line.coefficients[0], 2, 1e-4);
    EXPECT_NEAR(line.coefficients[1], 3, 1e-4);
    EXPECT_EQ(line.iterations[2], 9); // n + p − 1 rows, the zero penalty row included
    EXPECT_FALSE(std::isfinite(line.gacv));
    // A heavy penalty pulls the slope towards 0.
    const auto penalised = lasso(design, y, 0.5, 1e3, 0.9995, 1e-6);
    EXPECT_LT(std::abs(penalised.coefficients[1]), 0.5);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("info: 0 number of iterrations: ["), std::string::npos);
    EXPECT_NE(text.find(" gacv: "), std::string::npos);
    try {
        lasso(ones, {1, 2}, 0.5, 0, 0.9995, 1e-6);
        FAIL();
    } catch (const NumericsError& e) {
        EXPECT_EQ(e.message(), "x and y don't match n");
    }
}

TEST(Lasso, PenaltySweepOfTheSplineBackground) {
    std::vector<float> data(40);
    for (int i = 0; i < 40; ++i) data[i] = float(std::sin(i * 0.2) + 0.01 * i);
    testing::internal::CaptureStdout();
    EXPECT_EQ(sweepSplinePenalty(data, 3, 3, 0.5, 0.9994999766349792), std::vector<double>{0});
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("lambda: 1e-10 gacv: "), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("lambda: 1.0 gacv: "), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t at = text.find("lambda: "); at != std::string::npos; at = text.find("lambda: ", at + 1)) ++lines;
    EXPECT_EQ(lines, 11u);
}
