#pragma once
// Numbers as kernels, time texts and tables write them ("32.184"), read and
// written the same way whatever the process locale. The Qt application sets
// the user's locale, in which the C library's strtod and printf would use a
// decimal comma: the leap-seconds kernel would stop loading at "32.184".

#include <cstddef>
#include <string>
#include <string_view>

namespace SpiceToolkit {

// The number at the start of `text` as strtod reads it in the C locale:
// leading white space skipped, the longest prefix that is a number, 0 when
// there is none. `consumed` receives the characters read (0 for no number).
double leadingNumber(std::string_view text, std::size_t* consumed = nullptr);

// `value` as printf writes it in the C locale with "%.*f" and "%.*g".
std::string fixedText(double value, int precision);
std::string generalText(double value, int precision = 17);

} // namespace SpiceToolkit
