#pragma once
// The text of a number as the records print it: the shortest decimal that
// reads back to the same value, whole numbers with ".0" (12 gives "12.0",
// 3.0f gives "3.0", 0.1f gives "0.1").

#include <charconv>
#include <string>
#include <type_traits>

namespace Chemistry {

template <typename F>
    requires std::is_floating_point_v<F>
std::string numberText(F value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0"; // "n": inf and nan stay as they are
    return text;
}

} // namespace Chemistry
