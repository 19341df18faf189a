#pragma once
// Line counts of the hex dump's line-number ruler, and its labels: line n
// (from 1) is labelled (n - 1) x 16, the number of the line's first 16-bit
// word. Line breaks are line feed, carriage return (a CR LF pair is one),
// U+0085, U+2028 and U+2029.
//
//   LineCount::numberOfLines(u"A\nB\n", true);    // 3
//   LineCount::numberOfLines(u"A\nB\n", false);   // 2

#include <cstdint>
#include <string>
#include <string_view>

namespace Corvale::LineCount {

// The lines of `text`; with `includingLastLineEnding`, a text that ends in a
// line break has one more, empty line. An empty text has none.
int64_t numberOfLines(std::u16string_view text, bool includingLastLineEnding);

// The ruler's label of line `line` (counted from 1).
int64_t label(int64_t line);
std::string labelText(int64_t line);

// The decimal digits of a label: 1 for 0.
int digits(int64_t value);

} // namespace Corvale::LineCount
