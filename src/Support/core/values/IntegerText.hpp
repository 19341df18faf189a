#pragma once
// Whole-text integers as the definition files and the hexadecimal fields of
// the application write them: an optional "+" or "-", then one or more
// digits of the base (0-9, and A-F or a-f for base 16), nothing else, in the
// signed 64-bit range.
//
//   Support::integerValue("-8000000000000000", 16);   // the smallest int64_t
//   Support::integerValue("0x10", 16);                 // none: no prefixes

#include <cstdint>
#include <optional>
#include <string_view>

namespace Support {

// `base` is 10 or 16.
std::optional<int64_t> integerValue(std::string_view text, int base);

// The value of one hexadecimal digit (0-9, a-f, A-F); -1 for any other character.
int hexDigitValue(char c);

} // namespace Support
