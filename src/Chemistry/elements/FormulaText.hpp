#pragma once
// Character-level helpers of the formula readers (descriptive strings,
// structural formulas, display tokens): texts are read character by
// character, a character being one UTF-8 code point; a malformed byte counts
// as one character of its own, so reading never leaves the text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Chemistry::FormulaText {

std::vector<std::string_view> characters(std::string_view text);
// An optional "+" or "-", then one or more ASCII digits, within range.
std::optional<int64_t> parseInteger(std::string_view text);
// Joins characters [from, to) (clamped to the list).
std::string join(const std::vector<std::string_view>& characters, size_t from, size_t to);

// The log texts of one reader, as fmt patterns with the named values
// {text} (the text being read), {descriptor} and {value}.
struct DescriptorMessages {
    const char* unknownPrefixDescriptor;
    const char* prefixMissingN;
    const char* prefixNotInteger;
    const char* unknownCountDescriptor;
    const char* countMissingN;
    const char* countNotInteger;
};

// An isotope prefix "!U<n>!N" at `position`: its number, 0 when there is none
// or it is malformed. Moves `position` past what it read (never past the end).
int64_t extractMassNumber(const std::vector<std::string_view>& characters, size_t& position, std::string_view text,
                          const DescriptorMessages& messages);
// A count "!L<k>!N" or "!D<k>!N" at `position`: k, or 1 when there is none or
// it is malformed. "!U" is the next atom's prefix, not a count. A "!" that
// ends the text is left in place (the reader then rejects it as a symbol).
int64_t extractMultiplicity(const std::vector<std::string_view>& characters, size_t& position,
                            std::string_view text, const DescriptorMessages& messages);

} // namespace Chemistry::FormulaText
