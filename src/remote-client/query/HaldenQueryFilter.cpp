/*
 * Builds query constraints and filters and turns them into text and JSON. Each `make` overload
 * renders its typed value to a string at once, so a constraint holds only text and no longer knows
 * the type it came from. Descriptions are put together from those strings, with a filter
 * descending into its sub filters, while the JSON functions hand the whole filter to the coders
 * instantiated at the end.
 */
#include "remote-client/query/HaldenQueryFilter.hpp"

#include <charconv>
#include <memory>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

namespace HaldenQuery {

std::string_view symbol(HaldenQueryRelation relation) { return relation == HaldenQueryRelation::and_ ? "&" : "|"; }
std::string_view symbol(HaldenQueryOperator op) { return Support::text(op); }
std::string_view name(HaldenQueryTable table) { return Support::text(table); }

std::vector<std::string_view> operatorSymbols() {
    std::vector<std::string_view> symbols;
    for (auto op : Support::allCases<HaldenQueryOperator>())
        symbols.push_back(symbol(op));
    return symbols;
}

// Uses the shortest digits that read back as the same double: 0.1 gives "0.1", 5 gives "5.0", and
// 100000 gives "1e+05", which the 'e' keeps from getting a suffix. The 'n' in the search set
// covers both inf and nan. The longest such text is far below 64 characters.
std::string shortestText(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    if (text.find_first_of(".eEn") == std::string::npos) // "1" reads as "1.0"; inf/nan stay as they are
        text += ".0";
    return text;
}

namespace {

// The day alone, in the short date style of the user's locale and time zone
// (ICU's defaults, which follow the environment unless the application sets them).
std::string dayText(Support::Date date) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU hands over ownership of the new format, or null if it cannot make one; failures here end
    // in an empty text, not an exception.
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icu::Locale::getDefault()));
    if (!format)
        return {};
    icu::UnicodeString text;
    // UDate counts milliseconds, so 1.5 seconds after 1970 becomes 1500.
    format->format(UDate(date.timeIntervalSince1970() * 1000.0), text, status);
    if (U_FAILURE(status))
        return {};
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The values 1, 2 and 3 become "1, 2, 3"; an empty list becomes an empty string.
template <typename T, typename F> std::string joined(const std::vector<T>& values, F&& text) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += text(values[i]);
    }
    return out;
}

} // namespace

using C = HaldenQueryConstraint;
// The overload decides the spelling: 5 as a double is stored as "5.0", as an int64_t as "5".
C C::make(HaldenQueryTable t, std::string f, HaldenQueryOperator o, double v) { return {t, f, o, shortestText(v)}; }
C C::make(HaldenQueryTable t, std::string f, HaldenQueryOperator o, int64_t v) { return {t, f, o, std::to_string(v)}; }
C C::make(HaldenQueryTable t, std::string f, HaldenQueryOperator o, Support::Date v) { return {t, f, o, dayText(v)}; }
C C::make(HaldenQueryTable t, std::string f, HaldenQueryOperator o, const std::vector<int64_t>& v) {
    return {t, f, o, joined(v, [](int64_t x) { return std::to_string(x); })};
}
C C::make(HaldenQueryTable t, std::string f, HaldenQueryOperator o, const std::vector<double>& v) {
    return {t, f, o, joined(v, shortestText)};
}
C C::make(HaldenQueryTable t, std::string f, HaldenQueryOperator o, const std::vector<Support::Date>& v) {
    return {t, f, o, joined(v, dayText)};
}
C C::make(HaldenQueryTable t, std::string f, HaldenQueryOperator o, const std::vector<Support::UUID>& v) {
    return {t, f, o, joined(v, [](const Support::UUID& u) { return u.uuidString(); })};
}

std::string HaldenQueryConstraint::description() const {
    return std::string(name(table)) + ":" + field + " " + std::string(symbol(op)) + " " + value;
}

std::string HaldenQueryFilter::description() const {
    std::string text;
    // Without constraints no brackets are written, so a filter that only groups others shows just
    // their texts, and a wholly empty one gives an empty string.
    if (!constraints.empty()) {
        text = "(";
        for (size_t i = 0; i < constraints.size(); ++i) {
            if (i > 0)
                text += " " + std::string(symbol(relation)) + " ";
            text += constraints[i].description();
        }
        text += ")";
    }
    for (const auto& sub : subFilters)
        text += sub.description();
    return text;
}

std::string HaldenQueryFilter::jsonString() const {
    Support::JSONEncoder encoder;
    encoder.dateEncodingStrategy = Support::DateCodingStrategy::iso8601;
    return encoder.encode(*this);
}

// Nothing is caught here, so whatever the decoder throws reaches the caller.
HaldenQueryFilter HaldenQueryFilter::fromJSON(std::string_view json) {
    return Support::JSONDecoder().decode<HaldenQueryFilter>(json);
}

} // namespace HaldenQuery

// An explicit instantiation must stand in a namespace enclosing the template, so these two lines
// come after HaldenQuery is closed.
template struct HaldenModels::RecordCoder<HaldenQuery::HaldenQueryConstraint>;
template struct HaldenModels::RecordCoder<HaldenQuery::HaldenQueryFilter>;
