#pragma once
// Superscript and subscript digits for formula texts (element and atom
// formulas, cluster compositions), power-of-ten labels and the mass
// formatters, and the reading of such digits back when formulas are parsed.
// Superscripts: ⁰ ¹ ² ³ ⁴ … ⁹ with ⁻ (U+207B) for a minus; subscripts: ₀ … ₉.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Support {

// The decimal digits as superscripts, "⁻" before a negative number; empty for 0.
std::string superscriptString(int64_t value);
// The decimal digits as subscripts; empty for 0 and for negative numbers.
std::string subscriptString(int64_t value);
// The superscript / subscript character of 0 to 9, "?" for anything else.
std::string superscriptDigit(int64_t digit);
std::string subscriptDigit(int64_t digit);
// "0" to "9" as superscript digits, "." as "⋅" (U+22C5), "-" as "⁻"; "?" otherwise.
std::string superscriptCharacter(std::string_view character);
// The number written with the printf-style format, every character through
// superscriptCharacter(); empty when the format cannot be used.
std::string superscriptString(float value, std::string_view format);
// 0 to 9 for a superscript digit (also 1, 2, 3 for U+2071, U+2072, U+2073).
std::optional<int> superscriptDigitValue(std::string_view character);
// 0 to 9 for "₀" to "₉".
std::optional<int> subscriptDigitValue(std::string_view character);
// Empty for 0, "10" for 1, else "10" and the superscript exponent ("10⁻³").
std::string powerOfTenText(int64_t exponent);

} // namespace Support
