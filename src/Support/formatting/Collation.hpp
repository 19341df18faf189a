#pragma once
// Ordering of display texts the way the user's lists show them.
// localizedCaseInsensitiveLess: the root locale's collator, letter case and
// nothing else ignored (so "alpha" and "Alpha" compare equal and a stable
// sort keeps their order). localizedLess: the collator of the process's
// default locale at its default strength, so case and accents count.
// lowercased: the full Unicode lower-case mapping of UTF-8 text.

#include <string>
#include <string_view>

namespace Support {

bool localizedCaseInsensitiveLess(std::string_view a, std::string_view b);
bool localizedLess(std::string_view a, std::string_view b);
std::string lowercased(std::string_view text);

} // namespace Support
