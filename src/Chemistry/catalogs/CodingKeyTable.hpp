#pragma once
// The coding keys of a record whose keys also carry an integer value
// (materials, references): a key is found from its text by exact comparison
// and from its integer through the table; anything else names no key.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace Chemistry {

struct NumberedKey {
    std::string_view text;
    int value;
};

template <size_t N>
struct CodingKeyTable {
    std::array<NumberedKey, N> keys;

    constexpr std::optional<std::string_view> text(int value) const {
        for (const auto& key : keys)
            if (key.value == value) return key.text;
        return std::nullopt;
    }
    constexpr std::optional<int> value(std::string_view text) const {
        for (const auto& key : keys)
            if (key.text == text) return key.value;
        return std::nullopt;
    }
};

} // namespace Chemistry
