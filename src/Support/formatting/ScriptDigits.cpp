/*
 * Maps numbers and characters to UTF-8 superscript and subscript glyphs through two tables indexed
 * by digit, and searches the same tables to read a glyph back. The whole-number functions deal
 * with zero and sign themselves and leave only an unsigned magnitude to digits().
 */
#include "Support/formatting/ScriptDigits.hpp"

#include <array>

#include <fmt/printf.h>

namespace Support {

namespace {

constexpr std::array<std::string_view, 10> superscripts{"⁰", "¹", "²", "³", "⁴",
                                                        "⁵", "⁶", "⁷", "⁸", "⁹"};
constexpr std::array<std::string_view, 10> subscripts{"₀", "₁", "₂", "₃", "₄",
                                                      "₅", "₆", "₇", "₈", "₉"};

// Division yields the lowest digit first, so the digits are stored and then read backwards: 305 is
// kept as 5, 0, 3 and written 3, 0, 5. A magnitude of 0 gives the empty text.
std::string digits(uint64_t magnitude, const std::array<std::string_view, 10>& glyphs) {
    std::array<uint8_t, 20> reversed{}; // 2^64 has 20 decimal digits
    size_t count = 0;
    for (; magnitude > 0; magnitude /= 10) reversed[count++] = static_cast<uint8_t>(magnitude % 10);
    std::string text;
    while (count > 0) text += glyphs[reversed[--count]];
    return text;
}

uint64_t magnitude(int64_t value) {
    // The negation is done in unsigned arithmetic because -INT64_MIN does not fit int64_t; this
    // way it gives 2^63.
    return value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

} // namespace

std::string superscriptString(int64_t value) {
    if (value == 0) return {};
    return (value < 0 ? "⁻" : "") + digits(magnitude(value), superscripts);
}

std::string subscriptString(int64_t value) {
    if (value <= 0) return {};
    return digits(static_cast<uint64_t>(value), subscripts);
}

std::string superscriptDigit(int64_t digit) {
    if (digit < 0 || digit > 9) return "?";
    return std::string(superscripts[static_cast<size_t>(digit)]);
}

std::string subscriptDigit(int64_t digit) {
    if (digit < 0 || digit > 9) return "?";
    return std::string(subscripts[static_cast<size_t>(digit)]);
}

std::string superscriptCharacter(std::string_view character) {
    if (character.size() == 1) {
        const char c = character[0];
        if (c >= '0' && c <= '9') return std::string(superscripts[static_cast<size_t>(c - '0')]);
        if (c == '.') return "⋅";
        if (c == '-') return "⁻";
    }
    return "?";
}

std::string superscriptString(float value, std::string_view format) {
    std::string plain;
    // The format is interpreted at run time, and fmt throws for one it rejects.
    try {
        plain = fmt::sprintf(format, static_cast<double>(value));
    } catch (const fmt::format_error&) {
        return {};
    }
    std::string text;
    for (char c : plain) text += superscriptCharacter(std::string_view(&c, 1));
    return text;
}

std::optional<int> superscriptDigitValue(std::string_view character) {
    // Whole UTF-8 sequences are compared, so the empty text or two digits together find no match.
    for (size_t i = 0; i < superscripts.size(); ++i)
        if (character == superscripts[i]) return static_cast<int>(i);
    // The table holds U+00B9, U+00B2 and U+00B3 for 1, 2 and 3; the code points below are accepted
    // in reading but never written.
    if (character == "\u2071") return 1;
    if (character == "\xE2\x81\xB2") return 2; // U+2072
    if (character == "\xE2\x81\xB3") return 3; // U+2073
    return std::nullopt;
}

std::optional<int> subscriptDigitValue(std::string_view character) {
    for (size_t i = 0; i < subscripts.size(); ++i)
        if (character == subscripts[i]) return static_cast<int>(i);
    return std::nullopt;
}

std::string powerOfTenText(int64_t exponent) {
    if (exponent == 0) return {};
    // Kept apart because superscriptString(1) would make it "10¹".
    if (exponent == 1) return "10";
    return "10" + superscriptString(exponent);
}

} // namespace Support
