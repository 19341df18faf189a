/*
 * Compares erfcx, wIm and erfi with scipy values read from two data files, then pins their limits,
 * symmetry and overflow through known identities. Agreement with the files is judged on the ratio
 * of result to expected value, because the functions range over many orders of magnitude and one
 * absolute tolerance would not suit them. The file-driven tests also require a minimum number of
 * points, so that an almost empty file cannot pass unnoticed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "NumericalMethods/profiles/Fadeeva.hpp"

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
    // Without this count a file holding nothing but comments would pass with no value compared.
    EXPECT_GT(count, 100);
}

TEST(Fadeeva, ErfcxLimitsAndMonotonicity) {
    EXPECT_EQ(Fadeeva::erfcx(0), 1.0);
    // For negative x erfcx approaches 2·exp(x²), and exp(900) is far beyond the range of double.
    EXPECT_EQ(Fadeeva::erfcx(-30), std::numeric_limits<double>::infinity());
    // For large x erfcx(x) tends to 1/(x·√π), which is 0.5641895835477563 divided by x.
    EXPECT_DOUBLE_EQ(Fadeeva::erfcx(1e8), 0.5641895835477563e-8);
    EXPECT_TRUE(std::isnan(Fadeeva::erfcx(std::nan(""))));
    // 2·exp(x²) itself overflows a little above -26.7 (x² > 709.78).
    double previous = Fadeeva::erfcx(-26.6);
    EXPECT_TRUE(std::isfinite(previous));
    // erfcx falls steadily but stays positive. Equal neighbours are accepted, and the ASSERT forms
    // stop at the first bad step instead of reporting thousands.
    for (double x = -26.59; x < 60; x += 0.01) {
        const double v = Fadeeva::erfcx(x);
        ASSERT_GT(v, 0);
        ASSERT_LE(v, previous) << "x = " << x;
        previous = v;
    }
}

// erfcx, Im w and erfi over every branch against scipy.special (Im w as 2/√π·dawsn).
TEST(Fadeeva, AgreesWithScipyOnEveryBranch) {
    std::ifstream file(std::string(CORVALE_TEST_DATA) + "/NumericalMethods/toolbox-reference.json");
    const auto reference = nlohmann::json::parse(file);
    // The names double as keys into the reference file, where an entry is a pair of argument and
    // expected value.
    const std::pair<const char*, double (*)(double)> functions[] = {
        {"erfcx", Fadeeva::erfcx}, {"wIm", Fadeeva::wIm}, {"erfi", Fadeeva::erfi}};
    for (const auto& [name, f] : functions) {
        ASSERT_GT(reference[name].size(), 30u) << name;
        for (const auto& pair : reference[name]) {
            const double x = pair[0].get<double>(), expected = pair[1].get<double>();
            // exp(x²) amplifies the argument's rounding by about 2x².
            const double tolerance = std::string(name) == "wIm" ? 1e-14 : 1e-14 + 2.3e-16 * x * x;
            // A ratio cannot be formed with an expected zero, so there the result must be exactly
            // zero.
            if (expected == 0) {
                EXPECT_EQ(f(x), 0.0) << name << " " << x;
            } else {
                EXPECT_NEAR(f(x) / expected, 1.0, tolerance) << name << " " << x;
            }
        }
    }
}

TEST(Fadeeva, WImAndErfiEdges) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Fadeeva::wIm(0), 0.0);
    // wIm is odd, and the two signs must agree to the last bit, not just within a tolerance.
    for (double x : {0.01, 0.7, 44.0, 46.0, 1e9}) EXPECT_EQ(Fadeeva::wIm(-x), -Fadeeva::wIm(x)) << x;
    // Near zero: the Taylor series (2/√π)(x − 2x³/3 + …).
    const double x = 0.01, x2 = x * x;
    EXPECT_DOUBLE_EQ(Fadeeva::wIm(x),
                     x * (1.1283791670955126 -
                          x2 * (0.7522527780636751 -
                                x2 * (0.30090111122547003 - x2 * (0.08597174606442 - x2 * 0.016931216931216932)))));
    EXPECT_DOUBLE_EQ(Fadeeva::wIm(1e8), 0.5641895835477563e-8);
    // erfi grows like exp(x²)/(x·√π). At 27 the exponent is 729, too large for double even after
    // the division, so the result is infinite with the sign of x.
    EXPECT_EQ(Fadeeva::erfi(27), inf);
    EXPECT_EQ(Fadeeva::erfi(-27), -inf);
    // Ties two functions together through erfi(x) = exp(x²)·wIm(x).
    EXPECT_DOUBLE_EQ(Fadeeva::erfi(1), std::exp(1.0) * Fadeeva::wIm(1));
    // The exact value is 2·exp(100) - erfcx(10), but erfcx(10) is about 0.056 and vanishes in
    // rounding beside 5e43.
    EXPECT_DOUBLE_EQ(Fadeeva::erfcx(-10), 2 * std::exp(100.0));
    EXPECT_TRUE(std::isnan(Fadeeva::wIm(std::nan(""))));
    EXPECT_TRUE(std::isnan(Fadeeva::erfi(std::nan(""))));
    EXPECT_EQ(Fadeeva::erf(0.5), std::erf(0.5));
    EXPECT_EQ(Fadeeva::erfc(0.5), std::erfc(0.5));
}
