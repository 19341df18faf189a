/*
 * Parses a whole text into a signed 64-bit integer, giving no value on a stray character or
 * overflow.
 */
#include "Support/core/values/IntegerText.hpp"

#include <limits>

namespace Support {

std::optional<int64_t> integerValue(std::string_view text, int base) {
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulated downward from zero, so that the smallest value fits.
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    for (const char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0 || digit >= base) return std::nullopt;
        // Checked before multiplying, since signed overflow is undefined. In base 10, after
        // -922337203685477580 a digit 8 still fits and a 9 is refused.
        if (value < (lowest + digit) / base) return std::nullopt;
        value = value * base - digit;
    }
    if (negative) return value;
    // The smallest value has no positive counterpart, so it is valid only with a minus sign.
    if (value == lowest) return std::nullopt;
    return -value;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace Support
