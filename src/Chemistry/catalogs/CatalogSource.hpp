#pragma once
// Where a chemistry catalog was loaded from and is saved to: the reference
// database or the project's archive files.

#include <array>
#include <cstdint>
#include <string_view>

#include "Support/core/values/Enumeration.hpp"

namespace Chemistry {

enum class CatalogSource { dataBase = 0, archive = 1 };

} // namespace Chemistry

template <>
struct Support::EnumTable<Chemistry::CatalogSource> {
    using E = Chemistry::CatalogSource;
    static constexpr std::string_view name = "CatalogSource";
    static constexpr std::array<EnumEntry<E, int64_t>, 2> entries{{{E::dataBase, 0, "dataBase"}, {E::archive, 1, "archive"}}};
};
