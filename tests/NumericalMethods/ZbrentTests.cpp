/*
 * Checks the root finder zbrent, its three variants with built-in functions, and zbrac, which
 * widens a range until it holds a sign change. Functions under test take an optional parameter
 * vector and x, and results are optionals that stay empty on failure. Reference roots come from
 * loaded data; the other tests use a root known beforehand or put the result back into the
 * formula.
 */
#include "NumericalMethods/linear/Zbrent.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "Reference.hpp"
#include "TestLog/LogCapture.hpp"

using namespace NumericalMethods;
using namespace NumericalMethodsTests;

namespace {
double referenceFunction(const std::string& name, double x) {
    if (name == "cos(x) - x") return std::cos(x) - x;
    if (name == "x^3 - 2x - 5") return x * x * x - 2 * x - 5;
    if (name == "exp(x) - 3") return std::exp(x) - 3;
    // Any name not matched above ends up here, so a new reference function needs its own branch.
    return std::atan(x - 0.3);
}
} // namespace

TEST(Zbrent, RootsMatchScipyBrentq) {
    for (const auto& c : reference()["zbrent"]) {
        const std::string name = c["name"];
        auto f = [&](const RootParameters&, double x) { return referenceFunction(name, x); };
        const auto root = zbrent(f, std::nullopt, c["x1"], c["x2"], 1e-12);
        ASSERT_TRUE(root) << name;
        EXPECT_NEAR(*root, c["root"].get<double>(), 1e-11) << name;
        // With the ends swapped the same root must come out: x1 may be greater than x2.
        const auto reversed = zbrent(f, std::nullopt, c["x2"], c["x1"], 1e-12);
        ASSERT_TRUE(reversed);
        EXPECT_NEAR(*reversed, c["root"].get<double>(), 1e-11) << name;
    }
}

TEST(Zbrent, EdgeCases) {
    auto line = [](const RootParameters&, double x) { return x - 1; };
    EXPECT_NEAR(*zbrent(line, std::nullopt, 0, 3, 1e-10), 1, 1e-10);
    EXPECT_EQ(*zbrent(line, std::nullopt, 0, 1, 1e-10), 1.0); // a zero at x2 is returned at once
    // The step never takes the value 0, so the search can only close in on the sign change at 0.5.
    auto step = [](const RootParameters&, double x) { return x < 0.5 ? -1.0 : 1.0; };
    EXPECT_NEAR(*zbrent(step, std::nullopt, 0, 1, 1e-9), 0.5, 1e-9);
    auto params = [](const RootParameters& p, double x) { return x - (*p)[0]; };
    EXPECT_NEAR(*zbrent(params, std::vector<double>{2.5}, 0, 10, 1e-12), 2.5, 1e-12);

    // The failure is a warning of the library's log; standard output stays the program's.
    TestLog::LogCapture log("NumericalMethods", spdlog::level::info);
    testing::internal::CaptureStdout();
    // x * x + 1 is 2 at both ends, so there is no sign change and the result is empty.
    EXPECT_FALSE(zbrent([](const RootParameters&, double x) { return x * x + 1; }, std::nullopt, -1, 1, 1e-9));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(log.text(), "warning|Root must be bracketed in zbrent\n");
}

TEST(Zbrent, CopiesWithBuiltInFunctions) {
    // Without parameters the built-in function is 0 everywhere: x2 at once.
    EXPECT_EQ(*zbrentLteHalfMaximum(std::nullopt, 1, 2, 1e-9), 2.0);
    EXPECT_EQ(*zbrentPoissonHalfMaximum(std::nullopt, 1, 2, 1e-9), 2.0);
    // Poisson profile with scale 1 and shape 5: exp((u − ln u − 1)(1 − p1)) = 0.5.
    const auto upper = zbrentPoissonHalfMaximum(std::vector<double>{1, 5}, 1, 5, 1e-12);
    ASSERT_TRUE(upper);
    const double u = *upper;
    EXPECT_NEAR(std::exp((u - std::log(u) - 1) * (1 - 5)), 0.5, 1e-10);
    const auto lte = zbrentLteHalfMaximum(std::vector<double>{2}, 1, 5, 1e-12);
    ASSERT_TRUE(lte);
    const double s = (std::sqrt(8.0 / 4 + 1) + 1) / 2;
    // The profile is 1 at 1, where the search starts, so the result is the point above it where it
    // has fallen to half.
    EXPECT_NEAR(std::exp(-2 * ((s / *lte - 1) * (s / *lte - 1) - (s - 1) * (s - 1))) / (*lte * *lte), 0.5, 1e-10);
}

TEST(Zbrac, WidensTheBracket) {
    auto f = [](const RootParameters&, double x) { return x; };
    const auto bracket = zbrac(f, {1, 2}, std::nullopt, 2, false, false);
    ASSERT_TRUE(bracket);
    // The lower end moved by 1.6 times the width: 1 + 1.6 * (1 - 2) = -0.6. One try, below, is not
    // enough for this.
    EXPECT_DOUBLE_EQ((*bracket)[0], -0.6);
    EXPECT_DOUBLE_EQ((*bracket)[1], 2.0);
    EXPECT_FALSE(zbrac(f, {1, 2}, std::nullopt, 1, false, false));
    EXPECT_FALSE(zbrac(f, {2, 1}, std::nullopt, 5, false, false));
    EXPECT_FALSE(zbrac(f, {1, 2}, std::nullopt, 5, true, true));
    // The signs at -1 and 2 already differ, so the range comes back unchanged.
    EXPECT_EQ(*zbrac(f, {-1, 2}, std::nullopt, 5, false, false), (std::vector<double>{-1, 2}));
    // upperOnly moves only x2: never brackets the root at 0.
    EXPECT_FALSE(zbrac(f, {1, 2}, std::nullopt, 5, false, true));
}

TEST(Zbrent, InverseOfErfcx) {
    EXPECT_EQ(*zbrentErfcx(std::nullopt, -1, 3, 1e-12), 3.0);
    // The parameter is exp(x * x) * erfc(x) at x = 0.5, which makes 0.5 the expected root.
    const auto root = zbrentErfcx(std::vector<double>{std::exp(0.25) * std::erfc(0.5)}, -1, 3, 1e-13);
    ASSERT_TRUE(root);
    EXPECT_NEAR(*root, 0.5, 1e-12);
}
