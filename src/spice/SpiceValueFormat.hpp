#pragma once
// How a geometry quantity's value is printed: the `valueFormat` text of a
// SpiceItem, a printf-style pattern that the user edits in the instrument
// definition. The pattern is never handed to a printf-family call; it is
// read here and printed locale-free (a decimal point whatever the user's
// locale).
//
// A valid pattern holds exactly one conversion
//     %[flags][width][.precision]type
// with flags from "-+ #0", width and precision of at most two digits each,
// and type one of f, e, g, E, G; around it any literal text, with "%%" for a
// percent sign. Anything else ("%s", "%n", "%d", two conversions, a lone
// "%") prints the value as "%.1f" would.
//
//   Spice::formattedValue("%.2f km", 2.5)   // "2.50 km"
//   Spice::formattedValue("%8.3e", 2500.0)  // "2.500e+03"
//   Spice::formattedValue("%s", 2.5)        // "2.5"
//
// Used by the event catalogue's distance cells and the observation texts of
// the waveform viewer's events; any editor of SpiceItem may check a pattern
// with isValueFormat before it stores it.

#include <string>
#include <string_view>

namespace Spice {

bool isValueFormat(std::string_view format);
std::string formattedValue(std::string_view format, double value);

} // namespace Spice
