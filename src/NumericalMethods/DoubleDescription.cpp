/*
 * Writes floating-point numbers as text that reads back to the same value. std::to_chars supplies
 * the shortest digits and the exponent, and describe sets them out again as a plain decimal or in
 * exponent form; the double and float versions differ only in type and in the magnitude where the
 * exponent form begins.
 */
#include "NumericalMethods/DoubleDescription.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace NumericalMethods {

namespace {

template <typename T>
std::string describe(T value, T exponentLimit) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Zero lies below 1e-4 and would otherwise come out as "0e+00".
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

    // Shortest round-trip digits in scientific form: d[.ddd]e±X
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    const bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    const size_t ePos = text.find('e');
    std::string digits;
    for (char c : text.substr(0, ePos))
        if (c != '.') digits.push_back(c);
    const int exponent = std::atoi(std::string(text.substr(ePos + 1)).c_str());

    std::string out = negative ? "-" : "";
    const T magnitude = std::fabs(value);
    if (magnitude < T(1e-4) || magnitude >= exponentLimit) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        const int e = std::abs(exponent);
        if (e < 10) out += "0";
        out += std::to_string(e);
        return out;
    }
    // 0.00025 has digits "25" and exponent -4: three zeros go after the point, giving "0.00025".
    if (exponent < 0) {
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        return out;
    }
    const size_t intDigits = static_cast<size_t>(exponent) + 1;
    // 1500 has digits "15" and four integer places, so two zeros and ".0" are added: "1500.0".
    // 12.5 has digits "125" and two integer places, so the point falls inside them.
    if (digits.size() <= intDigits) {
        out += digits + std::string(intDigits - digits.size(), '0') + ".0";
    } else {
        out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
    }
    return out;
}

} // namespace

std::string doubleDescription(double value) { return describe<double>(value, 9007199254740992.0); }
std::string floatDescription(float value) { return describe<float>(value, 16777216.0f); }

std::string doublesDescription(std::span<const double> values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ", ";
        out += doubleDescription(values[i]);
    }
    return out + "]";
}

} // namespace NumericalMethods
