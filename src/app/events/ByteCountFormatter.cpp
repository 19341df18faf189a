/*
 * Formats a byte count in decimal units of 1000 with at most one decimal.
 */
#include "app/events/ByteCountFormatter.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

namespace Corvale {

std::string ByteCountFormatter::string(int64_t byteCount) const {
    if (std::llabs(byteCount) < 1000)
        return fmt::format("{} {}", byteCount, std::llabs(byteCount) == 1 ? "byte" : "bytes");
    static constexpr std::array<const char*, 6> units{"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(byteCount) / 1000.0;
    size_t unit = 0;
    // Tests the rounded value so that 1000 KB is never printed: 999960 rounds to 1000.0 KB, moves
    // on and gives 1 MB.
    while (std::abs(std::round(value * 10) / 10) >= 1000.0 && unit + 1 < units.size())
        value /= 1000.0, ++unit;
    auto text = fmt::format("{:.1f}", value);
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return text + " " + units[unit];
}

} // namespace Corvale
