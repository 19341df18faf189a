#pragma once
// Hashes of several fields folded into one, for records whose hash follows
// their equality.

#include <cstddef>
#include <functional>

namespace Instruments {

template <typename... Values>
void hashCombine(size_t& seed, const Values&... values) {
    ((seed ^= std::hash<Values>()(values) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)), ...);
}

} // namespace Instruments
