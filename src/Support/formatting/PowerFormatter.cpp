/*
 * Splits a number by its base-10 logarithm into a mantissa and a whole exponent, after settling
 * NaN, zero, infinity and small magnitudes directly. The std::any overload tries the arithmetic
 * types in turn and passes the first match on as a double.
 */
#include "Support/formatting/PowerFormatter.hpp"

#include <cmath>
#include <cstdint>
#include <optional>

#include <fmt/printf.h>

#include "Support/formatting/ScriptDigits.hpp"

namespace Support {

namespace {

template <typename T>
bool take(const std::any& value, std::optional<double>& number) {
    // any_cast matches the exact type without converting, so int, long and long long each need
    // their own attempt.
    if (const T* p = std::any_cast<T>(&value)) number = static_cast<double>(*p);
    return number.has_value();
}

} // namespace

std::string PowerFormatter::string(double v) const {
    if (std::isnan(v)) return "NaN";
    if (v == 0) return "0";
    if (std::isinf(v)) return {};
    const double a = std::abs(v);
    if (a >= 1 && a < 100) return std::to_string(static_cast<int64_t>(std::trunc(v)));
    const double l = std::log10(a);
    const double e = std::floor(l);
    // The logarithm is that of the magnitude, so the sign is put back here. For -0.004, l is about
    // -2.4, e is -3 and m is about -4, written "-4∙10⁻³".
    const double m = std::copysign(std::pow(10.0, l - e), v);
    const std::string exponent = "10" + superscriptString(static_cast<int64_t>(e));
    // Only a mantissa near +1 is dropped; -1000 keeps its sign as "-1∙10³".
    if (std::abs(m - 1) < 0.01) return exponent;
    const char* format = std::abs(m - std::floor(m)) < 0.05 ? "%.0f" : "%.1f";
    return fmt::sprintf(format, m) + "∙" + exponent;
}

std::string PowerFormatter::string(const std::any& value) const {
    std::optional<double> number;
    if (take<double>(value, number) || take<float>(value, number) || take<int>(value, number) ||
        take<long>(value, number) || take<long long>(value, number) ||
        take<unsigned>(value, number) || take<unsigned long>(value, number) ||
        take<unsigned long long>(value, number) || take<short>(value, number) ||
        take<unsigned short>(value, number) || take<signed char>(value, number) ||
        take<unsigned char>(value, number))
        return string(*number);
    return {};
}

} // namespace Support
