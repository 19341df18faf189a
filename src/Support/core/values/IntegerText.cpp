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
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        if (value < (lowest + digit) / base) return std::nullopt;
        value = value * base - digit;
    }
    if (negative) return value;
    if (value == lowest) return std::nullopt;
    return -value;
}

} // namespace Support
