#include "app/projectsetup/HexFormatter.hpp"

#include <fmt/format.h>

#include <limits>

namespace Corvale::HexFormatter {

std::string string(int64_t value) { return fmt::format("{:08X}", uint32_t(uint64_t(value))); }

std::optional<int64_t> value(std::string_view text) {
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulated downward from zero, so that the smallest value fits.
    int64_t result = 0;
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else return std::nullopt;
        if (result < (lowest + digit) / 16) return std::nullopt;
        result = result * 16 - digit;
    }
    if (negative) return result;
    if (result == lowest) return std::nullopt;
    return -result;
}

} // namespace Corvale::HexFormatter
