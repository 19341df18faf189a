/*
 * Scales numbers for display. The templates hold the arithmetic once for float and double, and the
 * public overloads forward to them. The prefix functions share one table, looked up by a decimal
 * logarithm taken from a value or from an array's leading decade.
 */
#include "Support/formatting/AxisScaling.hpp"

#include <algorithm>
#include <cmath>

namespace Support {

namespace {

template <typename T>
T tickStepOf(std::span<const T> range, T fraction) {
    if (range.size() < 2) return 0;
    const T x = (range[1] - range[0]) * fraction;
    const T l = std::log10(x);
    // For x = 2 the base is 1 and r = 2, so the step is 0.5. For x = 0.05 the exponent rounds up
    // to -1, the base is 0.1, r = 0.5 and the step 0.02.
    const T base = std::pow(T(10), l > 0 ? std::floor(l) : std::ceil(l));
    const T r = x / base;
    if (r > 4) return base;
    if (r > T(1.5)) return base * T(0.5);
    return base * T(0.2);
}

template <typename T>
T leadingDecadeOf(std::span<const T> values) {
    if (values.empty()) return 0;
    const T maximum = *std::max_element(values.begin(), values.end());
    // A maximum of 500 gives 100; an exact power such as 100 gives the decade below it, 10.
    return std::pow(T(10), std::ceil(std::log10(std::abs(maximum))) - 1);
}

struct Prefix {
    double bound;
    const char* prefix;
    double scale;
};
// Bounds must stay in descending order, because the first one reached wins.
constexpr Prefix prefixes[] = {
    {5, "M", 1e-6}, {2, "k", 1e-3}, {0, "", 1},     {-3, "m", 1e3},
    {-6, "µ", 1e6}, {-9, "n", 1e9}, {-12, "p", 1e12},
};

std::pair<const char*, double> prefixForDecade(double decade) {
    for (const auto& p : prefixes)
        if (decade >= p.bound) return {p.prefix, p.scale};
    // NaN fails each comparison and ends here, as does the negative infinity from log10(0).
    return {"f", 1e15};
}

template <typename T>
std::optional<ScientificParts<T>> partsOf(T v) {
    if (v == 0) return std::nullopt;
    const T l = std::log10(std::abs(v));
    if (!std::isfinite(l)) return std::nullopt;
    // Rounding down keeps the mantissa at 1 or more for small numbers too: 0.05 has logarithm
    // -1.3, exponent -2 and mantissa 5.
    const T e = std::floor(l);
    const T mantissa = std::copysign(std::pow(T(10), l - e), v);
    return ScientificParts<T>{static_cast<int64_t>(e), mantissa, std::pow(T(10), -e)};
}

} // namespace

double tickStep(std::span<const double> range, double fraction) { return tickStepOf(range, fraction); }
float tickStep(std::span<const float> range, float fraction) { return tickStepOf(range, fraction); }

double leadingDecade(std::span<const double> values) { return leadingDecadeOf(values); }
float leadingDecade(std::span<const float> values) { return leadingDecadeOf(values); }

double siScale(double x) { return prefixForDecade(std::log10(x)).second; }

std::pair<std::string, float> siPrefix(float x) {
    const auto [prefix, scale] = prefixForDecade(std::log10(x));
    return {prefix, static_cast<float>(scale)};
}

double siPrefixScale(std::span<const double> values, std::string& prefix) {
    // For a maximum of 500 the leading decade is 100, its logarithm 2, and the prefix "k".
    const auto [text, scale] = prefixForDecade(std::log10(leadingDecade(values)));
    prefix = text;
    return scale;
}

float siPrefixScale(std::span<const float> values, std::string& prefix) {
    const auto [text, scale] = prefixForDecade(std::log10(leadingDecade(values)));
    prefix = text;
    return static_cast<float>(scale);
}

std::optional<ScientificParts<double>> scientificParts(double v) { return partsOf(v); }
std::optional<ScientificParts<float>> scientificParts(float v) { return partsOf(v); }

} // namespace Support
