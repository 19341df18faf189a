/*
 * Pins the quaternion conventions: components in the order x, y, z, w with w as the real part,
 * Hamilton products, and the sign of a rotation.
 */
#include "NumericalMethods/linear/Quaternion.hpp"

#include "NumericalMethods/NumericsError.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

using namespace NumericalMethods;
using Q = Quaternion<double>;

static void expectNearVector(const std::vector<double>& a, const std::vector<double>& b) {
    // A size mismatch returns from this helper here, so the loop cannot read past the end of b.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-15);
}

TEST(Quaternion, AxisAngleRotation) {
    const Q q({0, 0, 2}, std::numbers::pi / 2);
    // The axis {0, 0, 2} is normalised first, so its length does not scale the result; the
    // components use half the angle, pi / 4.
    EXPECT_EQ(q, Q(0, 0, std::sin(std::numbers::pi / 4), std::cos(std::numbers::pi / 4)));
    EXPECT_EQ(q.description(), "(0.0, 0.0, 0.7071067811865475, 0.7071067811865476)");
    const auto m = q.rotationMatrix();
    expectNearVector(m[0], {0, 1, 0});
    expectNearVector(m[1], {-1, 0, 0});
    expectNearVector(m[2], {0, 0, 1});
    // The vector is multiplied as a column: row 1 of the matrix, {-1, 0, 0}, gives y = -1, so a
    // positive angle about z turns x towards -y.
    expectNearVector(q.rotate({1, 0, 0}), {0, -1, 0});
    EXPECT_TRUE(q.rotate({1, 0}).empty());
    EXPECT_TRUE(q.rotate({1, 0, 0, 0}).empty());
    EXPECT_THROW(Q({0, 1}, 1.0), NumericsError);
}

TEST(Quaternion, IdentityAndProducts) {
    const Q one(0, 0, 0, 1), i(1, 0, 0, 0), j(0, 1, 0, 0);
    EXPECT_EQ(one.rotationMatrix(), (std::vector<std::vector<double>>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_EQ(one.rotate({1, 2, 3}), (std::vector<double>{1, 2, 3}));
    const Q q(0.1, 0.2, 0.3, 0.9);
    EXPECT_EQ(one * q, q);
    EXPECT_EQ(q * one, q);
    EXPECT_EQ(i * i, Q(0, 0, 0, -1));
    EXPECT_EQ(i * j, Q(0, 0, 1, 0));
    EXPECT_EQ(j * i, Q(0, 0, -1, 0));
    EXPECT_EQ(q.conjugate(), Q(-0.1, -0.2, -0.3, 0.9));
    const auto euler = one.eulerAngles();
    EXPECT_EQ(euler, (std::vector<double>{std::numbers::pi, 0, 0}));
    const Q nan(std::nan(""), 0, 0, 1);
    // Equality compares components as numbers, so one NaN makes a quaternion unequal even to
    // itself.
    EXPECT_FALSE(nan == nan);
}
