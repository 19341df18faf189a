/*
 * Implements the arithmetic, text and keyed forms of points and ranges. Reading text goes through
 * `trimmed` and `number`, while writing goes through `shortestText`, which both descriptions
 * share. Malformed text or too short an array yields a zero range, whereas a wrong index throws.
 * The range operations return new values and leave the order of the ends to the caller, so a
 * descending axis stays descending unless `sorted` is called.
 */
#include "DataPlot/PlotRange.hpp"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <stdexcept>

#include "DataPlot/PlotPoint.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/formatting/AxisScaling.hpp"

namespace DataPlot {
namespace {

// The Unicode white space and line breaks, as UTF-8: the ASCII ones, NEL,
// no-break space, ogham space mark, the spaces U+2000 to U+200A, line and
// paragraph separators, narrow no-break, medium mathematical and ideographic
// space.
constexpr std::string_view wideSpaces[] = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

// The length of the white space that begins (or ends) the text, 0 for none.
size_t leadingSpace(std::string_view text, bool atEnd) {
    // The result is a count of bytes, not characters: 1 for an ASCII space, 2 or 3 for the wide
    // ones. Matching a whole sequence keeps the trimming from cutting a UTF-8 character in half.
    // The 0 for empty text is what ends the loops in `trimmed`.
    if (text.empty()) return 0;
    const char c = atEnd ? text.back() : text.front();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return 1;
    for (const std::string_view space : wideSpaces)
        if (atEnd ? text.ends_with(space) : text.starts_with(space)) return space.size();
    return 0;
}

std::string_view trimmed(std::string_view text) {
    while (const size_t n = leadingSpace(text, false)) text.remove_prefix(n);
    while (const size_t n = leadingSpace(text, true)) text.remove_suffix(n);
    return text;
}

// The whole text read as strtod reads it in the C locale (independent of the
// process locale, which the application sets from the user's): hexadecimal
// numbers, "inf" and "nan" included, and a number beyond the range of a
// double as infinity or zero.
std::optional<double> number(std::string_view text) {
    // Created on the first call and kept for the life of the process, so repeated parsing does not
    // allocate a locale each time.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (text.empty()) return std::nullopt;
    // A string_view need not end in a null character, which strtod_l requires, hence the copy.
    const std::string whole(text);
    char* end = nullptr;
    const double value = strtod_l(whole.c_str(), &end, cLocale);
    // Parsing must consume the whole text: "3 V" stops after the 3 and is refused, and so is text
    // without any number, where `end` stays at the beginning.
    if (end != whole.c_str() + whole.size()) return std::nullopt;
    return value;
}

} // namespace

std::string shortestText(double value) {
    // NaN and the infinities leave here because the magnitude tests below would send them to
    // exponent notation. A NaN loses its sign.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const double magnitude = std::abs(value);
    // Decimal notation between 1e-4 and 2^53, exponent notation outside.
    const bool decimal = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 9007199254740992.0);
    // Without a precision argument, to_chars picks the fewest digits that restore the value. The
    // 64 characters suffice because fixed notation is limited to the magnitudes above; 1e300 in
    // fixed form would need 301 digits.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                   decimal ? std::chars_format::fixed : std::chars_format::scientific)
                         .ptr;
    std::string text(buffer, end);
    if (decimal && text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::optional<PlotPoint> PlotPoint::fromArray(std::span<const double> values) {
    if (values.size() < 2) return std::nullopt;
    return PlotPoint{values[0], values[1]};
}

std::string PlotPoint::description() const { return "(" + shortestText(x) + ", " + shortestText(y) + ")"; }

void PlotPoint::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("x", x);
    c.encode("y", y);
}

PlotPoint PlotPoint::decode(const Support::Decoder& decoder) {
    const auto c = decoder.keyedContainer();
    return {c.decode<double>("x"), c.decode<double>("y")};
}

PlotRange::PlotRange(double start, double end, double upper, double lower)
    : PlotRange(PlotRange(start, end).expanded(upper, lower)) {}

PlotRange PlotRange::fromArray(std::span<const double> values) {
    if (values.size() < 2) return {};
    return {values[0], values[1]};
}

PlotRange PlotRange::fromArray(std::span<const float> values) {
    if (values.size() < 2) return {};
    return {double(values[0]), double(values[1])};
}

// Outer space goes first so that the brackets can be recognised, then each part is trimmed by
// itself: " [ 1 , 2 ] " gives (1, 2). The split is at the first comma, so "1,2,3" leaves "2,3" as
// the second part, which is no number, and the result is (0, 0).
PlotRange PlotRange::fromString(std::string_view text) {
    text = trimmed(text);
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return {};
    const std::string_view first = text.substr(0, comma);
    const std::string_view second = text.substr(comma + 1);
    if (first.empty() || second.empty()) return {}; // empty parts are omitted: fewer than two
    const auto a = number(trimmed(first));
    const auto b = number(trimmed(second));
    if (!a || !b) return {};
    return {*a, *b};
}

bool PlotRange::isFinite() const { return std::isfinite(x0) && std::isfinite(x1); }

PlotRange PlotRange::sorted() const { return {std::min(x0, x1), std::max(x0, x1)}; }

// Takes the lower x0 and the higher x1, so both ranges must be ascending: (0, 5) with (3, 9) gives
// (0, 9). Sort a descending range first.
PlotRange PlotRange::unionWith(const PlotRange& other) const {
    return {std::min(x0, other.x0), std::max(x1, other.x1)};
}

PlotRange PlotRange::ln() const { return {std::log(x0), std::log(x1)}; }
// The std:: qualifier is needed, as the plain name would find this member. An end of 0 becomes
// minus infinity and a negative one NaN, which `isFinite` detects.
PlotRange PlotRange::log10() const { return {std::log10(x0), std::log10(x1)}; }

// The width is signed, so margins point outward on a descending range too: (0, 100) with upper 2
// and lower 1 gives (-5, 110), and (100, 0) with both at 1 gives (105, -5). Equal ends are handled
// apart because their width would give no margin.
PlotRange PlotRange::expanded(double upper, double lower) const {
    if (x0 == x1) return {0.9 * x0, 1.4 * x0};
    const double d = (x1 - x0) / 20;
    return {x0 - d * lower, x1 + d * upper};
}

// Scales the span by a power of ten and picks the step from the quotient r. A span of 50 has base
// 10 and r = 5, giving 10; a span of 30 has r = 3, giving 5; a span of 12 has r = 1.2, giving 2.
std::optional<double> PlotRange::majorIntervalLength(double fraction) const {
    const double x = (x1 - x0) * fraction;
    if (!std::isfinite(x) || !(x > 0)) return std::nullopt;
    const double l = std::log10(x);
    const double base = std::pow(10.0, l > 0 ? std::floor(l) : std::ceil(l));
    const double r = x / base;
    const double step = r > 4 ? base : r > 1.5 ? base * 0.5 : base * 0.2;
    // For the smallest subnormal spans the multiplication can underflow to zero, and a zero step
    // must not reach a caller that advances by it.
    if (!std::isfinite(step) || !(step > 0)) return std::nullopt;
    return step;
}

double PlotRange::siScale(std::string& prefix) const {
    const std::array<double, 2> ends = {x0, x1};
    return Support::siPrefixScale(std::span<const double>(ends), prefix);
}

std::vector<double> PlotRange::linearValues(int64_t count) const {
    if (count <= 0) return {};
    // A single value is answered here, since the step below would divide by zero.
    if (count == 1) return {x0};
    std::vector<double> values(static_cast<size_t>(count));
    const double step = (x1 - x0) / double(count - 1);
    // Each value is computed from its index instead of by adding the step repeatedly, so rounding
    // errors do not build up. (0, 1) with a count of 5 has step 0.25.
    for (int64_t i = 0; i < count; ++i) values[size_t(i)] = x0 + double(i) * step;
    return values;
}

// Steps evenly in the natural logarithm, so neighbouring values share a constant ratio: (1, 1000)
// with a count of 4 gives 1, 10, 100, 1000 up to rounding. Both ends must be positive, as the
// logarithm of 0 is infinite and that of a negative number NaN.
std::vector<double> PlotRange::logarithmicValues(int64_t count) const {
    if (count <= 0) return {};
    if (count == 1) return {x0};
    std::vector<double> values(static_cast<size_t>(count));
    const double a = std::log(x0);
    const double step = (std::log(x1) - a) / double(count - 1);
    for (int64_t i = 0; i < count; ++i) values[size_t(i)] = std::exp(a + double(i) * step);
    return values;
}

PlotRange PlotRange::automatic(std::span<const double> values, bool logarithmic) {
    if (values.size() >= 2) {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        if (!logarithmic) return {*low * 0.9, *high * 1.1};
        // The logarithmic margin is a twentieth of the span in decades, which looks equal at both
        // ends of the axis. Positive values from 1 to 100 have a = 0, b = 2 and p = 0.1, giving
        // about 0.79 to 126.
        const double a = std::log10(*low);
        const double b = std::log10(*high);
        const double p = (b - a) * 0.05;
        return {std::pow(10.0, a - p), std::pow(10.0, b + p)};
    }
    if (!logarithmic) return {0.0, 1.0};
    if (values.size() == 1) return {values[0] * 0.5, values[0] * 2};
    return {0.5, 2.0};
}

double PlotRange::operator[](int index) const {
    if (index == 0) return x0;
    if (index == 1) return x1;
    throw std::out_of_range("Index out of bounds");
}

// Goes through the index operator, so an index other than 0 or 1 throws here as well.
double PlotRange::value(int index, double scale) const { return (*this)[index] * scale; }

std::string PlotRange::description() const { return "(" + shortestText(x0) + ", " + shortestText(x1) + ")"; }

void PlotRange::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("x0", x0);
    c.encode("x1", x1);
}

PlotRange PlotRange::decode(const Support::Decoder& decoder) {
    const auto c = decoder.keyedContainer();
    return {c.decode<double>("x0"), c.decode<double>("x1")};
}

} // namespace DataPlot
