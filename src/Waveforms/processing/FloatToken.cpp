#include "Waveforms/processing/FloatToken.hpp"

#include <charconv>
#include <system_error>

namespace Waveforms {

std::optional<float> parseFloatToken(std::string_view token) {
    // from_chars takes no plus sign; the C rules allow one before the digits.
    if (token.size() > 1 && token.front() == '+' && token[1] != '-' && token[1] != '+') token.remove_prefix(1);
    if (token.empty()) return std::nullopt;
    float value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size()) return std::nullopt;
    return value;
}

} // namespace Waveforms
