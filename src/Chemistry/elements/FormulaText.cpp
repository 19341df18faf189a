/*
 * Splits formula text into UTF-8 characters and reads the isotope prefixes and counts that stand
 * in it as "!" descriptors. The two extract functions work on the list from characters() and on a
 * position shared with the caller; they advance it and log malformed input through the caller's
 * message patterns, returning a default instead of failing. The list holds views, so the text must
 * outlive it.
 */
#include "Chemistry/elements/FormulaText.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "Support/core/errors/Logging.hpp"

namespace Chemistry::FormulaText {

std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length, e.g. 0xE2 starts three bytes. A stray
        // continuation byte or an invalid lead counts as 1, so `i` advances on every pass.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        if (i + length > text.size()) length = 1;
        // Each following byte must have the form 10xxxxxx; otherwise only the lead byte is taken
        // and the next pass starts right after it.
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                length = 1;
                break;
            }
        result.push_back(text.substr(i, length));
        i += length;
    }
    return result;
}

std::optional<int64_t> parseInteger(std::string_view text) {
    size_t start = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) start = 1;
    if (start == text.size()) return std::nullopt;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    // from_chars accepts a leading minus but no plus, so only the plus is skipped. Empty text has
    // already returned, which keeps text[0] valid.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    // Digits outside the int64_t range end here, e.g. 9223372036854775808.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string join(const std::vector<std::string_view>& characters, size_t from, size_t to) {
    std::string text;
    to = std::min(to, characters.size());
    for (size_t i = from; i < to; ++i) text += characters[i];
    return text;
}

namespace {

void report(const char* pattern, std::string_view text, std::string_view descriptor, std::string_view value) {
    static const auto log = Support::namedLogger<"Chemistry">();
    log->error(fmt::runtime(pattern), fmt::arg("text", text), fmt::arg("descriptor", descriptor),
               fmt::arg("value", value));
}

// The first "!" at or after `from`, or the end.
size_t nextBang(const std::vector<std::string_view>& characters, size_t from) {
    size_t q = std::min(from, characters.size());
    while (q < characters.size() && characters[q] != "!") ++q;
    return q;
}

std::string descriptorAt(const std::vector<std::string_view>& characters, size_t bang) {
    return join(characters, bang, bang + 2);
}

} // namespace

// With "!U13!N" at position 0 the second "!" is at q = 4, characters 2 and 3 give 13, and the
// position ends at 6.
int64_t extractMassNumber(const std::vector<std::string_view>& characters, size_t& position, std::string_view text,
                          const DescriptorMessages& messages) {
    const size_t n = characters.size();
    if (position >= n || characters[position] != "!") return 0;
    const size_t p = position;
    position = p + 1;
    if (position >= n || characters[position] != "U") {
        report(messages.unknownPrefixDescriptor, text, descriptorAt(characters, p), "");
        return 0;
    }
    // Without a second "!" q equals n and the rest of the text is taken as the digits, so "!U13"
    // at the end also gives 13.
    const size_t q = nextBang(characters, p + 2);
    position = q;
    if (q < n) {
        if (q + 1 < n) {
            // A missing N leaves the position on the character found in its place, which the
            // caller reads next.
            position = q + 1;
            if (characters[q + 1] != "N") {
                report(messages.prefixMissingN, text, "", "");
                return 0;
            }
            position = q + 2;
        } else {
            position = n;
        }
    }
    const std::string digits = join(characters, p + 2, q);
    const auto value = parseInteger(digits);
    if (!value) {
        report(messages.prefixNotInteger, text, "", digits);
        return 0;
    }
    return *value;
}

// Follows the same scheme as extractMassNumber, but falls back to 1. "!L2!N" at position 0 gives 2
// and ends at 5.
int64_t extractMultiplicity(const std::vector<std::string_view>& characters, size_t& position,
                            std::string_view text, const DescriptorMessages& messages) {
    const size_t n = characters.size();
    if (position >= n || characters[position] != "!") return 1;
    const size_t p = position;
    // The position stays put, so that extractMassNumber can still read this prefix.
    if (p + 1 < n && characters[p + 1] == "U") return 1;
    if (p + 1 >= n) {
        report(messages.unknownCountDescriptor, text, "!", "");
        return 1;
    }
    position = p + 1;
    if (characters[position] != "L" && characters[position] != "D") {
        report(messages.unknownCountDescriptor, text, descriptorAt(characters, p), "");
        return 1;
    }
    const size_t q = nextBang(characters, p + 2);
    // Set before the checks below, so the error returns have consumed the digits too; the minimum
    // covers q == n.
    position = std::min(q + 1, n);
    if (q + 1 < n) {
        if (characters[q + 1] != "N") {
            report(messages.countMissingN, text, "", "");
            return 1;
        }
        position = q + 2;
    }
    const std::string digits = join(characters, p + 2, q);
    const auto value = parseInteger(digits);
    if (!value) {
        report(messages.countNotInteger, text, "", digits);
        return 1;
    }
    return *value;
}

} // namespace Chemistry::FormulaText
