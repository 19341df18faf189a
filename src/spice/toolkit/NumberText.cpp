// Locale-free reading and writing of numbers.

#include "spice/toolkit/NumberText.hpp"

#include <charconv>
#include <clocale>
#include <cstdlib>

#include <locale.h>

namespace SpiceToolkit {
namespace {

// The function-local static is built once, on first use, and every later read shares it. It is
// passed explicitly to strtod_l, so the process locale stays untouched.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

std::string written(double value, std::chars_format format, int precision) {
    // A fixed double has at most 309 integer digits.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    // Text that does not fit the buffer gives an empty string, for example a fixed value asked for
    // with 400 decimals.
    if (r.ec != std::errc()) return {};
    return std::string(buffer, r.ptr);
}

} // namespace

double leadingNumber(std::string_view text, std::size_t* consumed) {
    // strtod_l needs a terminating null, which a string_view does not promise, so the text is
    // copied.
    const std::string terminated(text);
    char* end = nullptr;
    const double v = strtod_l(terminated.c_str(), &end, cLocale());
    if (consumed) *consumed = static_cast<std::size_t>(end - terminated.c_str());
    return v;
}

std::string fixedText(double value, int precision) { return written(value, std::chars_format::fixed, precision); }

std::string generalText(double value, int precision) { return written(value, std::chars_format::general, precision); }

} // namespace SpiceToolkit
