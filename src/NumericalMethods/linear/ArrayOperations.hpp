#pragma once
// Element-wise and reducing operations on one-dimensional numeric arrays shared
// across the system: sums, norms, scalings, medians, running sums, matrix
// flattening and the windowed local-maximum search of the peak finders.

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <deque>
#include <numeric>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace NumericalMethods {

// Numbers that can be added and made from an integer (Int, Float, Double).
template <typename T>
concept AdableType = requires(T a, T b, int i) {
    { a + b } -> std::convertible_to<T>;
    a += b;
    T(i);
};

template <typename T>
std::unordered_set<T> toSet(const std::vector<T>& a) {
    return std::unordered_set<T>(a.begin(), a.end());
}

// Index of the element nearest to v (lowest index on a tie); 0 for an empty array.
template <typename T>
std::size_t indexOfNearest(const std::vector<T>& a, T v) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < a.size(); ++i) {
        const T di = a[i] > v ? a[i] - v : v - a[i];
        const T db = a[best] > v ? a[best] - v : v - a[best];
        if (di < db) best = i;
    }
    return best;
}

template <typename T>
T sumOfSquares(const std::vector<T>& a) {
    T sum = T(0);
    for (const T& value : a) sum += value * value;
    return sum;
}

// Vectorised reductions: eight Float or four Double lanes, then the remainder.
float sumOfSquares(const std::vector<float>& a);
double sumOfSquares(const std::vector<double>& a);

template <std::floating_point T>
T norm(const std::vector<T>& a) {
    return std::sqrt(sumOfSquares(a));
}

template <std::floating_point T>
std::vector<T> normalized(const std::vector<T>& a) {
    const T n = norm(a);
    std::vector<T> r(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) r[i] = a[i] / n;
    return r;
}

template <std::floating_point T>
void normalize(std::vector<T>& a) {
    a = normalized(a);
}

template <typename T>
std::vector<T> negated(const std::vector<T>& a) {
    std::vector<T> r(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) r[i] = -a[i];
    return r;
}

template <typename T>
void negate(std::vector<T>& a) {
    for (T& value : a) value = -value;
}

// The vector product a × b of two three-element arrays; empty when either is shorter.
template <typename T>
std::vector<T> cross(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() < 3 || b.size() < 3) return {};
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Σ a[i]·b[i] over the shorter of the two lengths.
template <typename T>
T dot(const std::vector<T>& a, const std::vector<T>& b) {
    T sum = T(0);
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

template <typename T>
std::vector<T> scaled(const std::vector<T>& a, T s) {
    std::vector<T> r(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) r[i] = a[i] * s;
    return r;
}

template <typename T>
    requires std::is_arithmetic_v<T>
std::vector<T> operator*(const std::vector<T>& a, T s) {
    return scaled(a, s);
}

template <typename T>
    requires std::is_arithmetic_v<T>
std::vector<T> operator*(T s, const std::vector<T>& a) {
    return scaled(a, s);
}

// 0 for an empty array; the middle element, or the mean of the two middle ones.
template <std::floating_point T>
T median(const std::vector<T>& a) {
    if (a.empty()) return T(0);
    if (a.size() == 1) return a[0];
    std::vector<T> s = a;
    std::sort(s.begin(), s.end());
    const std::size_t n = s.size();
    if (n % 2 == 1) return s[n / 2];
    return (s[n / 2 - 1] + s[n / 2]) * T(0.5);
}

// Σ a / n summed in the element type; not a number for an empty array.
template <std::floating_point T>
T mean(const std::vector<T>& a) {
    T sum = T(0);
    for (const T& value : a) sum += value;
    return sum / static_cast<T>(a.size());
}

// The transposed matrix of a matrix given by rows; rows beyond the first row's
// length are cut; an empty matrix gives an empty result.
std::vector<std::vector<float>> transpose(const std::vector<std::vector<float>>& rows);

// Row-major order (101, the CBLAS code) or column-major order (102) of a matrix given by rows.
std::vector<double> flatten(const std::vector<std::vector<double>>& rows, int order);

template <AdableType T>
std::vector<T> cumulativeSum(const std::vector<T>& a) {
    std::vector<T> r;
    r.reserve(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) r.push_back(i == 0 ? a[0] : r[i - 1] + a[i]);
    return r;
}

template <AdableType T>
T sum(const std::vector<T>& a) {
    T total = T(0);
    for (const T& value : a) total += value;
    return total;
}

// Indices (ascending) of the windowed local maxima: i qualifies when the whole
// window i − ⌊window/2⌋ … i − ⌊window/2⌋ + window − 1 lies inside the array and
// no element of it is larger than a[i]. Equal neighbours both qualify; any NaN
// in the window disqualifies. A window of 0 or 1 returns every index.
template <typename T>
std::vector<std::size_t> localMaximaIndices(const std::vector<T>& a, long window) {
    const long n = static_cast<long>(a.size());
    std::vector<std::size_t> result;
    if (n == 0) return result;
    if (window <= 1) {
        result.resize(a.size());
        std::iota(result.begin(), result.end(), std::size_t{0});
        return result;
    }
    const long left = window / 2;
    const long right = window - 1 - left;
    if (window > n) return result;
    auto isNaN = [](const T& v) {
        if constexpr (std::is_floating_point_v<T>)
            return std::isnan(v);
        else
            return false;
    };
    // Sliding maximum over the window [i − left, i + right] with a monotone deque
    // of indices; the count of NaNs in the window disqualifies a position.
    std::vector<long> deque(static_cast<std::size_t>(n));
    long head = 0, tail = 0;
    long nanCount = 0;
    auto push = [&](long j) {
        if (isNaN(a[j])) {
            ++nanCount;
            return;
        }
        while (tail > head && a[deque[tail - 1]] < a[j]) --tail;
        deque[tail++] = j;
    };
    for (long j = 0; j < window - 1; ++j) push(j);
    for (long i = left; i + right < n; ++i) {
        const long enter = i + right;
        push(enter);
        const long leave = i - left - 1;
        if (leave >= 0) {
            if (isNaN(a[leave]))
                --nanCount;
            else if (tail > head && deque[head] == leave)
                ++head;
        }
        if (nanCount == 0 && tail > head && !(a[deque[head]] > a[i])) result.push_back(static_cast<std::size_t>(i));
    }
    return result;
}

} // namespace NumericalMethods
