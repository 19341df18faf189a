#pragma once
// Numbers in the library's messages and printed diagnostics are written in the
// shortest decimal form that reads back to the same double: whole values keep
// one zero after the point ("5.0"), magnitudes below 1e-4 or from 2^53 on use
// an exponent with at least two digits ("1e-05", "1e+16"), like the messages
// the system has always written.

#include <span>
#include <string>

namespace NumericalMethods {

std::string doubleDescription(double value);
// The same for a single-precision value (shortest form that reads back as float).
std::string floatDescription(float value);
// A list of values in that form, bracketed and separated by a comma and a
// blank: "[1000.0, 2.5e-05]".
std::string doublesDescription(std::span<const double> values);

} // namespace NumericalMethods
