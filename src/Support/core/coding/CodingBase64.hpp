#pragma once
// Base64 (RFC 4648 alphabet, with padding, no line breaks): how JSON holds
// Data values.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Support/core/coding/CodingValue.hpp"

namespace Support {

void base64Encode(std::span<const uint8_t> bytes, std::string& out);
std::string base64Encode(std::span<const uint8_t> bytes);
// No value for text that is not padded Base64 (whitespace included).
std::optional<Data> base64Decode(std::string_view text);

} // namespace Support
