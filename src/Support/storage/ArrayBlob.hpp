#pragma once
// The two layers in which a whole list is kept in one blob column of the
// reference database (and around the chemistry catalog archives): a binary
// property list whose root dictionary holds the list under one key, wrapped
// as the data object at the root of a keyed archive. `UUIDArray` here and
// the chemistry and instrument number lists are its forms.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Support/core/coding/CodingValue.hpp"

namespace Support::ArrayBlob {

// The blob of `list` under `key`.
std::vector<uint8_t> encode(std::string_view key, Support::CodingValue::Array list);

// The list under `key` of a blob; none when the archive's root object is
// null. A blob that is no such archive, or whose property list lacks the key
// or holds no list there, throws Support::DecodingError (dataCorrupted).
std::optional<Support::CodingValue::Array> decode(std::string_view key, std::span<const uint8_t> blob);

} // namespace Support::ArrayBlob
