#pragma once
// Number helpers of the plot axes and value displays: tick steps, padded
// ranges, SI prefixes and the decimal decomposition of a number.
//
// SI prefixes by decade L (the first bound that holds decides):
//   L ≥ 5 "M" 1e-6, L ≥ 2 "k" 1e-3, L ≥ 0 "" 1, L ≥ −3 "m" 1e3, L ≥ −6 "µ" 1e6,
//   L ≥ −9 "n" 1e9, L ≥ −12 "p" 1e12, otherwise (also an undefined L) "f" 1e15.
// A value is shown as value × scale factor followed by prefix and unit.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace Support {

// A rounded tick step for `fraction` of the range [range[0], range[1]]: the
// decade base of x = span × fraction, halved or fifthed when x is close to it.
// The range needs at least two elements (0 otherwise).
double tickStep(std::span<const double> range, double fraction);
float tickStep(std::span<const float> range, float fraction);

// [0.9a, 1.4a] for a = b, else [a − d, b + d] with d = (b − a) / 20.
template <typename T>
std::array<T, 2> paddedRange(const std::array<T, 2>& range) {
    const T a = range[0], b = range[1];
    if (a == b) return {T(0.9) * a, T(1.4) * a};
    const T d = (b - a) / T(20);
    return {a - d, b + d};
}

// 10^(ceil(log10 |max|) − 1) of a non-empty array (0 for an empty one).
double leadingDecade(std::span<const double> values);
float leadingDecade(std::span<const float> values);

// The scale factor of the SI prefix for x (decade log10 x).
double siScale(double x);
// The SI prefix for x and its scale factor.
std::pair<std::string, float> siPrefix(float x);
// The scale factor for the array's values; `prefix` becomes the SI prefix.
// The decade is log10 of leadingDecade() of the array.
double siPrefixScale(std::span<const double> values, std::string& prefix);
float siPrefixScale(std::span<const float> values, std::string& prefix);

// v = mantissa × 10^exponent, with 1 ≤ |mantissa| < 10 and scale = 10^−exponent.
template <typename T>
struct ScientificParts {
    int64_t exponent;
    T mantissa;
    T scale;
};
// Absent for 0 and for values whose decimal logarithm is not finite.
std::optional<ScientificParts<double>> scientificParts(double v);
std::optional<ScientificParts<float>> scientificParts(float v);

} // namespace Support
