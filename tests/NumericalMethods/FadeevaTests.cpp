#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "NumericalMethods/Fadeeva.hpp"

using NumericalMethods::Fadeeva;

TEST(Fadeeva, ErfcxAgreesWithScipy) {
    std::ifstream file(std::string(CORVALE_TEST_DATA) + "/NumericalMethods/erfcx.txt");
    ASSERT_TRUE(file);
    std::string line;
    int count = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double x = 0, expected = 0;
        fields >> x >> expected;
        const double got = Fadeeva::erfcx(x);
        // exp(x²) for very negative x amplifies the argument's rounding by x².
        const double tolerance = x < -1 ? 4e-16 * x * x : 2e-15;
        EXPECT_NEAR(got / expected, 1.0, tolerance) << "x = " << x;
        ++count;
    }
    EXPECT_GT(count, 100);
}

TEST(Fadeeva, ErfcxLimitsAndMonotonicity) {
    EXPECT_EQ(Fadeeva::erfcx(0), 1.0);
    EXPECT_EQ(Fadeeva::erfcx(-30), std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(Fadeeva::erfcx(1e8), 0.5641895835477563e-8);
    EXPECT_TRUE(std::isnan(Fadeeva::erfcx(std::nan(""))));
    // 2·exp(x²) itself overflows a little above -26.7 (x² > 709.78).
    double previous = Fadeeva::erfcx(-26.6);
    EXPECT_TRUE(std::isfinite(previous));
    for (double x = -26.59; x < 60; x += 0.01) {
        const double v = Fadeeva::erfcx(x);
        ASSERT_GT(v, 0);
        ASSERT_LE(v, previous) << "x = " << x;
        previous = v;
    }
}
