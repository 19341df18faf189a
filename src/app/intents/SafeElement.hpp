#pragma once
// The element at an index when the index lies in the collection, none
// otherwise: for indices that come from elsewhere (a selection, a row).
//
//   Corvale::element(rows, 3); // std::nullopt for fewer than four rows

#include <cstddef>
#include <iterator>
#include <optional>

namespace Corvale {

template <typename Collection>
auto element(const Collection& collection, std::ptrdiff_t index)
    -> std::optional<std::decay_t<decltype(*std::begin(collection))>> {
    if (index < 0 || index >= std::ptrdiff_t(std::size(collection))) return std::nullopt;
    return *std::next(std::begin(collection), index);
}

} // namespace Corvale
