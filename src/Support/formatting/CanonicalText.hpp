#pragma once
// Text equality as the system's users see it: two texts are equal when they
// are canonically equivalent Unicode strings (the same NFC form), so "é"
// typed as one code point and as "e" with a combining accent match. Letter
// case, white space and everything else still count. Used wherever names,
// formulas and short names are compared or looked up.
//
// Ill-formed UTF-8 has no canonical form: such a text is equal only to the
// very same bytes.

#include <optional>
#include <string>
#include <string_view>

namespace Support {

// The NFC form of a text; none for ill-formed UTF-8.
std::optional<std::string> canonicalComposition(std::string_view text);

bool canonicallyEqual(std::string_view a, std::string_view b);

// One text compared with many: its NFC form is made once, and a candidate
// already in NFC (all ASCII is) is compared byte by byte.
class CanonicalText {
public:
    explicit CanonicalText(std::string_view text);
    bool matches(std::string_view candidate) const;

private:
    std::string original_;
    std::optional<std::string> composed_;
};

} // namespace Support
