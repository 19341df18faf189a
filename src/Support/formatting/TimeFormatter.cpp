/*
 * Picks unit and decimals by testing the signed value against falling thresholds, so the order of
 * the tests matters.
 */
#include "Support/formatting/TimeFormatter.hpp"

#include <fmt/printf.h>

namespace Support {

std::string TimeFormatter::string(float v) const {
    if (v == 0) return {};
    if (v >= 1.0f) return fmt::sprintf("%.1fV", static_cast<double>(v));
    if (v >= 0.1f) return fmt::sprintf("%.0fmV", static_cast<double>(v * 1000.0f));
    if (v >= 0.01f) return fmt::sprintf("%.1fmV", static_cast<double>(v * 1000.0f));
    // Negative values fail every test above and end here: -2 becomes "-2000000µV".
    return fmt::sprintf("%.0fµV", static_cast<double>(v * 1000000.0f));
}

std::string TimeFormatter::string(const std::any& value) const {
    // any_cast does not convert, so a double gives the empty text.
    if (const float* v = std::any_cast<float>(&value)) return string(*v);
    return {};
}

} // namespace Support
