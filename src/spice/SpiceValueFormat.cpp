#include "spice/SpiceValueFormat.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include <fmt/format.h>

namespace Spice {
namespace {

struct Conversion {
    size_t begin = 0;  // the '%'
    size_t end = 0;    // one past the type
    std::string flags; // fmt's sign and '#' flags
    bool left = false;
    bool zero = false;
    std::string width;
    std::optional<int> precision;
    char type = 'f';
};

// At most two digits at `i`; none when there are more.
std::optional<std::string> digits(std::string_view format, size_t& i) {
    std::string text;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) text += format[i++];
    if (text.size() > 2) return std::nullopt;
    return text;
}

// The one conversion of a valid pattern; none for any other pattern.
std::optional<Conversion> parse(std::string_view format) {
    std::optional<Conversion> found;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        if (found) return std::nullopt;
        Conversion c;
        c.begin = i;
        size_t j = i + 1;
        bool left = false, plus = false, space = false, alternate = false, zero = false;
        while (j < format.size()) {
            const char f = format[j];
            if (f == '-') left = true;
            else if (f == '+') plus = true;
            else if (f == ' ') space = true;
            else if (f == '#') alternate = true;
            else if (f == '0') zero = true;
            else break;
            ++j;
        }
        const auto width = digits(format, j);
        if (!width) return std::nullopt;
        std::optional<std::string> precision;
        if (j < format.size() && format[j] == '.') {
            ++j;
            precision = digits(format, j);
            if (!precision) return std::nullopt;
            if (precision->empty()) precision = "0"; // "%.f" is precision 0, as in printf
        }
        if (j >= format.size() || std::string_view("feEgG").find(format[j]) == std::string_view::npos)
            return std::nullopt;
        if (plus) c.flags += '+';
        else if (space) c.flags += ' ';
        if (alternate) c.flags += '#';
        c.left = left;
        c.zero = zero && !left;
        c.width = *width;
        if (precision) c.precision = std::stoi(*precision);
        c.type = format[j];
        c.end = j + 1;
        found = std::move(c);
        i = j;
    }
    return found;
}

// The fmt replacement field of a conversion with the given precision and type.
std::string field(const Conversion& c, bool finite, std::optional<int> precision, char type) {
    std::string text = "{:";
    if (c.left) text += '<';
    else if (!finite) text += '>'; // printf pads inf and nan on the left, with blanks
    text += c.flags;
    if (c.zero && finite) text += '0';
    text += c.width;
    if (precision) text += '.' + std::to_string(*precision);
    text += type;
    return text + '}';
}

// One value as printf prints it. fmt's alternate general form keeps one
// digit after the point where printf keeps only the point ("%#.1g" of 2.5
// is "2."), so that form is chosen here by printf's rule: P significant
// digits, fixed notation when the exponent X satisfies -4 <= X < P.
std::string printed(const Conversion& c, double value) {
    const bool finite = std::isfinite(value);
    const bool general = c.type == 'g' || c.type == 'G';
    if (!finite || !general || c.flags.find('#') == std::string::npos)
        return fmt::format(fmt::runtime(field(c, finite, c.precision, c.type)), value);
    const int p = std::max(c.precision.value_or(6), 1);
    const std::string scientific = fmt::format("{:.{}e}", std::fabs(value), p - 1);
    const int x = std::stoi(scientific.substr(scientific.find('e') + 1));
    if (x >= -4 && x < p) return fmt::format(fmt::runtime(field(c, true, p - 1 - x, 'f')), value);
    return fmt::format(fmt::runtime(field(c, true, p - 1, c.type == 'G' ? 'E' : 'e')), value);
}

// Literal text with "%%" read as one percent sign.
void appendLiteral(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    }
}

} // namespace

bool isValueFormat(std::string_view format) { return parse(format).has_value(); }

std::string formattedValue(std::string_view format, double value) {
    const auto conversion = parse(format);
    if (!conversion) return fmt::format("{:.1f}", value);
    std::string out;
    appendLiteral(out, format.substr(0, conversion->begin));
    out += printed(*conversion, value);
    appendLiteral(out, format.substr(conversion->end));
    return out;
}

} // namespace Spice
