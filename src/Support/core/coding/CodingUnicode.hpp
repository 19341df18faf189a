#pragma once
// UTF-8 checks and conversions the coding formats need (JSON and property
// lists hold Unicode text; binary property lists store non-ASCII text as UTF-16).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Support {

bool isValidUTF8(std::string_view text);
// Code units of valid UTF-8 text; no value when the text is not UTF-8.
std::optional<std::vector<uint16_t>> utf16FromUTF8(std::string_view text);
// No value for unpaired surrogates.
std::optional<std::string> utf8FromUTF16(const uint16_t* units, size_t count);
void appendUTF8(uint32_t codePoint, std::string& out);

} // namespace Support
