#pragma once
// A rotation quaternion q3 + q0·i + q1·j + q2·k (scalar part last), used by the
// SPICE geometry in double precision to build rotations from an axis and an
// angle, compose them and rotate 3-vectors.

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

template <typename T>
struct Quaternion {
    T q0 = T(0);
    T q1 = T(0);
    T q2 = T(0);
    T q3 = T(0);

    Quaternion() = default;
    Quaternion(T a, T b, T c, T d) : q0(a), q1(b), q2(c), q3(d) {}

    // The rotation by angle (radians) about axis (first three elements; its length
    // does not matter). An axis of fewer than three elements throws
    // NumericsError.invalidArgument; a zero axis gives components that are not numbers.
    Quaternion(const std::vector<T>& axis, T angle) {
        if (axis.size() < 3) throwShortAxis();
        const T h = angle / T(2);
        const T s = sine(h);
        const T n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        q0 = s * axis[0] / n;
        q1 = s * axis[1] / n;
        q2 = s * axis[2] / n;
        q3 = cosine(h);
    }

    bool operator==(const Quaternion& o) const { return q0 == o.q0 && q1 == o.q1 && q2 == o.q2 && q3 == o.q3; }

    // The transpose of the matrix that turns a vector by this rotation (a rotation only for a unit quaternion).
    std::vector<std::vector<T>> rotationMatrix() const {
        const T a = q0, b = q1, c = q2, d = q3;
        return {{(T(2) * d * d + T(2) * a * a) - T(1), T(2) * (a * b + c * d), T(2) * (a * c - b * d)},
                {T(2) * (a * b - c * d), (T(2) * d * d + T(2) * b * b) - T(1), T(2) * (b * c + a * d)},
                {T(2) * (a * c + b * d), T(2) * (b * c - a * d), (T(2) * d * d + T(2) * c * c) - T(1)}};
    }

    // z-x-z Euler angles of rotationMatrix().
    std::vector<T> eulerAngles() const {
        const auto m = rotationMatrix();
        return {arcTangent2(m[2][0], -m[2][1]), arcCosine(m[2][2]), arcTangent2(m[0][2], m[1][2])};
    }

    // rotationMatrix() applied to v; empty when v does not have exactly three elements.
    std::vector<T> rotate(const std::vector<T>& v) const {
        if (v.size() != 3) return {};
        const T a = q0, b = q1, c = q2, d = q3;
        const T x = v[0], y = v[1], z = v[2];
        const T half = T(0.5);
        const T r0 = (d * d + a * a - half) * x + (a * b + c * d) * y + (a * c - b * d) * z;
        const T r1 = (a * b - c * d) * x + (d * d + b * b - half) * y + (b * c + a * d) * z;
        const T r2 = (a * c + b * d) * x + (b * c - a * d) * y + (d * d + c * c - half) * z;
        return {T(2) * r0, T(2) * r1, T(2) * r2};
    }

    Quaternion conjugate() const { return {-q0, -q1, -q2, q3}; }

    // "(q0, q1, q2, q3)" with each component in its shortest round-trip form.
    std::string description() const {
        return "(" + format(q0) + ", " + format(q1) + ", " + format(q2) + ", " + format(q3) + ")";
    }

private:
    [[noreturn]] static void throwShortAxis() {
        throw NumericsError::invalidArgument("Quaternion: the rotation axis needs three elements");
    }
    static T sine(T x) {
        if constexpr (std::is_floating_point_v<T>) return std::sin(x); else return T(0);
    }
    static T cosine(T x) {
        if constexpr (std::is_floating_point_v<T>) return std::cos(x); else return T(0);
    }
    static T arcCosine(T x) {
        if constexpr (std::is_floating_point_v<T>) return std::acos(x); else return T(0);
    }
    static T arcTangent2(T y, T x) {
        if constexpr (std::is_floating_point_v<T>) return std::atan2(y, x); else return T(0);
    }
    static std::string format(T value) {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(value)) return "nan";
            if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
            char buffer[64];
            auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
            std::string text(buffer, result.ptr);
            if (text.find_first_of(".e") == std::string::npos) text += ".0";
            return text;
        } else {
            return std::to_string(value);
        }
    }
};

// The Hamilton product p·r (scalar part last).
template <typename T>
Quaternion<T> operator*(const Quaternion<T>& p, const Quaternion<T>& r) {
    return {p.q3 * r.q0 + p.q0 * r.q3 + p.q1 * r.q2 - p.q2 * r.q1,
            p.q3 * r.q1 + p.q1 * r.q3 + p.q2 * r.q0 - p.q0 * r.q2,
            p.q3 * r.q2 + p.q2 * r.q3 + p.q0 * r.q1 - p.q1 * r.q0,
            p.q3 * r.q3 - p.q0 * r.q0 - p.q1 * r.q1 - p.q2 * r.q2};
}

} // namespace NumericalMethods
