/*
 * Pins the order of the values moment returns and its answer to degenerate input.
 */
#include "NumericalMethods/Numerics.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "TestLog/LogCapture.hpp"

using namespace NumericalMethods;

TEST(Numerics, Moments) {
    const auto two = Numerics::moment(std::vector<double>{1, 3});
    ASSERT_TRUE(two);
    // The spread divides by n - 1: deviations -1 and 1 give variance 2. The last value divides by
    // n and subtracts 3: (1/4 + 1/4) / 2 - 3 = -2.75.
    EXPECT_EQ(*two, (std::vector<double>{2, std::sqrt(2.0), 2, 0, -2.75}));
    const auto five = Numerics::moment(std::vector<float>{1, 2, 3, 4, 5});
    EXPECT_EQ((*five)[0], 3.0f);
    EXPECT_EQ((*five)[2], 2.5f);
    EXPECT_EQ((*five)[3], 0.0f);
    // Zero variance gives zeros here rather than the NaN of a division by zero.
    EXPECT_EQ(*Numerics::moment(std::vector<float>{4, 4, 4}), (std::vector<float>{4, 0, 0, 0, 0}));
    TestLog::LogCapture log("NumericalMethods", spdlog::level::info);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Numerics::moment(std::vector<float>{1}));
    EXPECT_FALSE(Numerics::moment(std::vector<double>{}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(log.text(), "warning|moment: number of data points must be at least 2\n"
                          "warning|moment: number of data points must be at least 2\n");
}
