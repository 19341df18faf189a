/*
 * Checks the differentiation of noisy data by total variation regularisation. The antiderivative
 * and its adjoint are tested first, because they link the derivative to the data: n + 1 derivative
 * values integrate to n data values. The tests then run whole differentiations on signals with a
 * known slope, and cover the log output, the starting vector and the large scale, which returns an
 * empty result.
 */
#include "NumericalMethods/signal/TvRegDiff.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "NumericalMethods/NumericsError.hpp"
#include "TestLog/LogCapture.hpp"

using namespace NumericalMethods;

TEST(TvRegDiff, AntiderivativeAndAdjoint) {
    // The trapezoidal rule: the first result is (1 + 1) / 2 = 1, and the second adds another 1.
    EXPECT_EQ(TvRegDiff::antiderivative({1, 1, 1}, 1), (std::vector<double>{1, 2}));
    // The rows of the operator are (0.5, 0.5, 0) and (0.5, 1, 0.5); their column sums are 1, 1.5
    // and 0.5.
    EXPECT_EQ(TvRegDiff::antiderivativeAdjoint({1, 1}, 1), (std::vector<double>{1, 1.5, 0.5}));
    // ⟨A u, w⟩ = ⟨u, Aᵀ w⟩.
    const std::vector<double> u{0.3, -1.2, 2.0, 0.7}, w{1.5, -0.4, 0.9};
    const auto Au = TvRegDiff::antiderivative(u, 0.25);
    const auto Atw = TvRegDiff::antiderivativeAdjoint(w, 0.25);
    double left = 0, right = 0;
    for (int i = 0; i < 3; ++i) left += Au[i] * w[i];
    for (int i = 0; i < 4; ++i) right += u[i] * Atw[i];
    EXPECT_NEAR(left, right, 1e-14);
}

TEST(TvRegDiff, DifferentiatesANoisyParabola) {
    const int n = 200;
    std::vector<double> data(n);
    unsigned seed = 3;
    for (int i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps by definition, so the same noise appears on every platform.
        // The upper 24 bits scaled to [0, 1) and shifted by 0.5 keep it within 5e-5 of the
        // parabola.
        seed = seed * 1664525u + 1013904223u;
        const double x = double(i) / n;
        data[i] = x * x + 1e-4 * (double(seed >> 8) / double(1u << 24) - 0.5);
    }
    TvRegDiff tv(10, 1e-4, 1e-6, false);
    testing::internal::CaptureStdout();
    const auto u = tv.differentiate(data, {}, TvRegDiff::Scale::small);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(u.size(), size_t(n + 1));
    EXPECT_EQ(tv.n(), n);
    // With no spacing given it defaults to 1 / n, which makes the samples cover [0, 1).
    EXPECT_DOUBLE_EQ(tv.dx(), 1.0 / n);
    EXPECT_EQ(tv.L().rowCount(), n + 1);
    // The derivative of x² at x = i / n is 2i / n. The ends are left out of the comparison.
    for (int i = 20; i <= n - 20; i += 20) EXPECT_NEAR(u[i], 2.0 * i / n, 0.1) << i;
}

TEST(TvRegDiff, DiagnosticsStartsAndRefusals) {
    // The lines asked for go to the library's log at info level, not to standard output.
    TvRegDiff tv(1, 0.1, 1e-6, true);
    TestLog::LogCapture log("NumericalMethods", spdlog::level::info);
    testing::internal::CaptureStdout();
    const auto one = tv.differentiate({5}, {}, TvRegDiff::Scale::small, 1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const auto text = log.text();
    // rfind from position 0 matches only at the start, so this line must be the first one logged.
    EXPECT_EQ(text.rfind("info|iteration: 1  relative change: ", 0), 0u) << text;
    EXPECT_NE(text.find("  gradient norm: 0.000\n"), std::string::npos) << text;
    EXPECT_EQ(one.size(), 2u);

    // A straight line: the default start is [0, 1, …, 1, 0]; with a tiny weight
    // the result stays close to slope 1 inside.
    std::vector<double> line(10);
    for (int i = 0; i < 10; ++i) line[i] = i;
    TvRegDiff quiet(3, 1e-6, 1e-6, false);
    const auto u = quiet.differentiate(line, {}, TvRegDiff::Scale::small, 1.0);
    EXPECT_NEAR(u[5], 1.0, 0.05);

    try {
        // Ten data points need a start of 10 + 1 values; an empty start asks for the default
        // instead.
        quiet.differentiate(line, {1, 2}, TvRegDiff::Scale::small);
        FAIL();
    } catch (const NumericsError& e) {
        EXPECT_EQ(e.message(), "u0 must have 11 elements");
    }
    EXPECT_THROW(quiet.differentiate({}, {}, TvRegDiff::Scale::small), NumericsError);
    // The large scale only records the spacing.
    const long before = quiet.n();
    EXPECT_TRUE(quiet.differentiate(std::vector<double>(4, 1.0), {}, TvRegDiff::Scale::large).empty());
    // Four points without a spacing give 1 / 4, while n keeps the value from the previous run.
    EXPECT_DOUBLE_EQ(quiet.dx(), 0.25);
    EXPECT_EQ(quiet.n(), before);
    EXPECT_FALSE(TvRegDiff::scaleFromRaw(2));
    EXPECT_EQ(TvRegDiff::scaleFromRaw(1), TvRegDiff::Scale::large);
}
