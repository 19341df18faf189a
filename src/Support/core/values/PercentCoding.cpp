/*
 * Escapes and restores text byte by byte, so multi-byte characters become several escapes.
 * Decoding doesn't need to know which punctuation was kept: anything but "%" passes through
 * unchanged, including "+".
 */
#include "Support/core/values/PercentCoding.hpp"

#include "Support/core/values/IntegerText.hpp"

namespace Support {

std::string percentEncoded(std::string_view text, std::string_view keptPunctuation) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that bytes from 0x80 up give a table index of 0 to 15 after the shift.
    for (const unsigned char c : text) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          keptPunctuation.find(char(c)) != std::string_view::npos;
        if (kept) {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text before they are read.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexDigitValue(text[i + 1]), low = hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

} // namespace Support
