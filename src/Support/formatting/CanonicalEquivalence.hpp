#pragma once
// Texts the user sees as the same compare equal although their bytes differ:
// a letter with its accent as one code point or as letter plus combining mark
// ("é" and "e" + U+0301), or a singleton such as the Kelvin sign U+212A and
// "K". Names typed by users or read from definition files are matched against
// the system's names this way, in Unicode normalization form C (canonical
// composition).

#include <string>
#include <string_view>

namespace Support {

// The NFC form of well-formed UTF-8 text; ill-formed bytes become U+FFFD.
std::string canonicalComposition(std::string_view text);

// True when both texts are canonically equivalent. Ill-formed UTF-8 is
// equivalent only to the very same bytes.
bool canonicallyEquivalent(std::string_view a, std::string_view b);

} // namespace Support
