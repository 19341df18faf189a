#pragma once
// Ordering of display texts the way the user's lists show them: the root
// locale's collator, letter case and nothing else ignored (so "alpha" and
// "Alpha" compare equal and a stable sort keeps their order).

#include <string_view>

namespace Support {

bool localizedCaseInsensitiveLess(std::string_view a, std::string_view b);

} // namespace Support
