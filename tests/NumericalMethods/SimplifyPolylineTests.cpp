/*
 * Checks the reduction of a polyline to fewer points. An object is set up for a fixed number of
 * points, simplify() picks the points to keep and remembers their keys, and apply() then takes the
 * same points from another series of values. Calling apply() before simplify() changes nothing, so
 * the order matters. The asynchronous form returns its result without leaving keys in the object.
 */
#include "NumericalMethods/signal/SimplifyPolyline.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "TestLog/LogCapture.hpp"

#include "NumericalMethods/NumericsError.hpp"

using namespace NumericalMethods;
using Method = SimplifyPolylineMethod;

namespace {
// Each x equals its zero-based index, so expected x values below can be read as positions.
std::vector<double> axis(int n) {
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = i;
    return x;
}
} // namespace

TEST(SimplifyPolyline, SetUp) {
    const SimplifyPolyline plain(10000, 1000, 1.0, 0, 2.0f);
    EXPECT_EQ(plain.pointsPerInterval(), 10);
    EXPECT_EQ(plain.nCulled(), 1000);
    EXPECT_EQ(plain.scale(), 0.5f);
    EXPECT_EQ(plain.method(), Method::nthPoint);
    EXPECT_FALSE(plain.canApply());
    {
        TestLog::LogCapture log("NumericalMethods.SimplifyPolylines", spdlog::level::info);
        // Without a preceding simplify() the values come back unchanged and an error is logged;
        // nothing is thrown.
        EXPECT_EQ(plain.apply({1, 2, 3}), (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(log.text(), "error|You need to simplify the polyline first!\n");
    }
    // A quarter of the 10000 points over 1000 intervals is 2.5, expected as 2 whole points per
    // interval; 10000 / 2 then gives 5000 culled points.
    const SimplifyPolyline zoomed(10000, 1000, 1.0, 0.25, 2.0f);
    EXPECT_EQ(zoomed.pointsPerInterval(), 2);
    EXPECT_EQ(zoomed.nCulled(), 5000);
    EXPECT_THROW(SimplifyPolyline(10, 0, 1.0, 0, 1.0f), NumericsError);
    EXPECT_EQ(Support::text(Method::lang), "Lang's method");
    EXPECT_EQ(Support::fromRaw<SimplifyPolylineMethod>(7), Method::absoluteMaxInWindow);
}

TEST(SimplifyPolyline, NthPointAndWindows) {
    const auto x = axis(10);
    // 10 points in 3 intervals make windows of 3, starting at 0, 3 and 6; the point at index 9
    // falls outside them.
    SimplifyPolyline s(10, 3, 9.0, 0, 1.0f);
    EXPECT_EQ(s.apply({1, 2, 3}), (std::vector<float>{1, 2, 3})); // nothing simplified yet
    const std::vector<float> y{1, 5, 2, 0, 0, 9, 4, 4, 4, 3};
    auto [nx, ny] = s.simplify(x, y, Method::nthPoint);
    EXPECT_EQ(nx, (std::vector<double>{0, 3, 6}));
    EXPECT_EQ(ny, (std::vector<float>{1, 0, 4}));
    auto [mx, my] = s.simplify(x, y, Method::maxInWindow);
    // Keys are one-based. The maxima 5, 9 and 4 sit at indices 1, 5 and 6, giving 2, 6 and 7;
    // among the equal values 4, 4, 4 the first one wins.
    EXPECT_EQ(s.keys(), (std::vector<uint32_t>{2, 6, 7}));
    EXPECT_EQ(my, (std::vector<float>{5, 9, 4}));
    // The x values are the starts of the windows, not the places of the maxima.
    EXPECT_EQ(mx, (std::vector<double>{0, 3, 6}));
    EXPECT_EQ(s.apply({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}), (std::vector<float>{20, 60, 70}));
    const std::vector<float> signs{1, -7, 3, 0, 0, 2, 1, 1, 1, 1};
    auto [ax, ay] = s.simplify(x, signs, Method::absoluteMaxInWindow);
    // The window {1, -7, 3} is judged by magnitude, but the value keeps its sign.
    EXPECT_EQ(ay[0], -7.0f);
}

TEST(SimplifyPolyline, RadialDistance) {
    const auto x = axis(6);
    SimplifyPolyline s(6, 3, 5.0, 0, 1.0f); // tolerance 5/3
    auto [rx, ry] = s.simplify(x, {0, 0.1f, 0.2f, 0.1f, 0, 0.1f}, Method::radialDistance);
    // From x = 0 the point at 1 is nearer than 5/3 and is dropped, the one at 2 is kept; the same
    // step from 2 keeps 4. The last point stays although it is only about 1 away from 4.
    EXPECT_EQ(s.keys(), (std::vector<uint32_t>{1, 3, 5, 6}));
    SimplifyPolyline wide(6, 1, 100.0, 0, 1.0f);
    wide.simplify(x, {0, 0, 0, 0, 0, 0}, Method::radialDistance);
    EXPECT_EQ(wide.keys(), (std::vector<uint32_t>{1, 6}));
    EXPECT_EQ(wide.apply({1, 2, 3, 4, 5, 6}), (std::vector<float>{1, 6}));
}

TEST(SimplifyPolyline, LineMethodsAreBuilt) {
    // A straight line with one spike: every line method keeps both ends and
    // reduces the line; the two that bound the deviation keep the spike.
    const int n = 200;
    const auto x = axis(n);
    std::vector<float> y(n);
    for (int i = 0; i < n; ++i) y[i] = 0.5f * i;
    y[100] = 400;
    for (auto method : {Method::douglasPeucker, Method::lang, Method::opheim, Method::reumannWitkam}) {
        SimplifyPolyline s(n, 20, n - 1.0, 0, 100.0f);
        const auto [sx, sy] = s.simplify(x, y, method);
        EXPECT_TRUE(s.canApply()) << Support::text(method);
        EXPECT_LT(sx.size(), size_t(n / 2)) << Support::text(method);
        EXPECT_EQ(sx.front(), 0.0) << Support::text(method);
        EXPECT_EQ(sx.back(), n - 1.0) << Support::text(method);
        if (method == Method::douglasPeucker || method == Method::lang) {
            EXPECT_NE(std::find(sy.begin(), sy.end(), 400.0f), sy.end()) << Support::text(method);
        }
        // Taking the original values at the stored keys must reproduce the simplified y exactly.
        EXPECT_EQ(s.apply(y), sy) << Support::text(method);
    }
    SimplifyPolyline s(n, 20, n - 1.0, 0, 100.0f);
    // The object was set up for 200 points, so a series of 5 is refused.
    EXPECT_THROW(s.simplify(axis(5), {1, 2, 3, 4, 5}, Method::douglasPeucker), NumericsError);
}

TEST(SimplifyPolyline, AsynchronousTwin) {
    const auto x = axis(10);
    const std::vector<float> y{1, 5, 2, 0, 0, 9, 4, 4, 4, 3};
    SimplifyPolyline s(10, 3, 9.0, 0, 1.0f);
    const auto result = s.simplifyAsync(x, y, Method::maxInWindow).get();
    EXPECT_EQ(result.second, (std::vector<float>{5, 9, 4}));
    EXPECT_FALSE(s.canApply()); // the twin worked on its own copy
}
