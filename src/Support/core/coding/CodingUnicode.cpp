/*
 * Checks UTF-8 and converts between UTF-8 and UTF-16. Reading UTF-8 rests on one strict decoder,
 * which steps through the text one code point at a time; writing it rests on appendUTF8. The
 * conversions give no value at the first malformed sequence or unpaired surrogate, so a caller
 * never receives partly converted text.
 */
#include "Support/core/coding/CodingUnicode.hpp"

namespace Support {

namespace {

// Decodes one code point at `i`; false for malformed, overlong or surrogate sequences.
bool next(std::string_view text, size_t& i, uint32_t& code) {
    // The caller ensures i < text.size(). On failure i stays where it was, but code may already be
    // overwritten.
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t c = s[i];
    if (c < 0x80) {
        code = c;
        ++i;
        return true;
    }
    size_t length;
    if ((c & 0xE0) == 0xC0) length = 2, code = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) length = 3, code = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) length = 4, code = c & 0x07;
    else return false;
    if (i + length > text.size()) return false;
    for (size_t j = 1; j < length; ++j) {
        if ((s[i + j] & 0xC0) != 0x80) return false;
        code = code << 6 | (s[i + j] & 0x3F);
    }
    // Smallest code point that needs each length, indexed by length. The bytes C0 AF decode to
    // 0x2F, below the two-byte minimum 0x80, and are refused as overlong.
    static constexpr uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
    return true;
}

} // namespace

bool isValidUTF8(std::string_view text) {
    uint32_t code;
    for (size_t i = 0; i < text.size();) {
        if (uint8_t(text[i]) < 0x80) {
            ++i;
            continue;
        }
        if (!next(text, i, code)) return false;
    }
    return true;
}

std::optional<std::vector<uint16_t>> utf16FromUTF8(std::string_view text) {
    std::vector<uint16_t> units;
    // One unit per byte is enough, since even a four-byte sequence yields just two units.
    units.reserve(text.size());
    uint32_t code;
    for (size_t i = 0; i < text.size();) {
        if (!next(text, i, code)) return std::nullopt;
        if (code >= 0x10000) {
            code -= 0x10000;
            // U+1F600 leaves 0xF600 after the subtraction, which splits into D83D and DE00.
            units.push_back(uint16_t(0xD800 + (code >> 10)));
            units.push_back(uint16_t(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(uint16_t(code));
        }
    }
    return units;
}

// Does not check its argument: the code point must be at most 0x10FFFF and no surrogate.
// utf8FromUTF16 ensures this by joining or refusing surrogates first. U+20AC becomes E2 82 AC.
void appendUTF8(uint32_t code, std::string& out) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

std::optional<std::string> utf8FromUTF16(const uint16_t* units, size_t count) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t code = units[i];
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 1 >= count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
            // The increment consumes the low surrogate too, so a low surrogate met by the branch
            // below has no partner.
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return std::nullopt;
        }
        appendUTF8(code, out);
    }
    return out;
}

} // namespace Support
