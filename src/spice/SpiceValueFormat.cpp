#include "spice/SpiceValueFormat.hpp"

#include <cctype>
#include <optional>

#include <fmt/format.h>

namespace Spice {
namespace {

struct Conversion {
    size_t begin = 0; // the '%'
    size_t end = 0;   // one past the type
    std::string field; // the fmt replacement field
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
        std::string field = "{:";
        if (left) field += '<';
        if (plus) field += '+';
        else if (space) field += ' ';
        if (alternate) field += '#';
        if (zero && !left) field += '0';
        field += *width;
        if (precision) field += '.' + *precision;
        field += format[j];
        field += '}';
        c.field = std::move(field);
        c.end = j + 1;
        found = std::move(c);
        i = j;
    }
    return found;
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
    out += fmt::format(fmt::runtime(conversion->field), value);
    appendLiteral(out, format.substr(conversion->end));
    return out;
}

} // namespace Spice
