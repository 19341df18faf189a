/*
 * Turns the settings into an ICU formatter for writing and keeps a separate ICU parser for
 * reading. The setters for digits and locale end in rebuild(), which replaces compiled_ as a
 * whole; multiplier and suffix are applied outside ICU and need no rebuild. string() scales,
 * formats and appends the suffix, and number() undoes these steps in reverse order. Both
 * dereference compiled_, so every constructor has to call rebuild().
 */
#include "Support/formatting/NumberFormatter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace Support {

namespace {
constexpr int maximumDigits = 999; // ICU's upper limit for digit counts
// Digit counts outside ICU's range are pulled to the nearest limit instead of being refused: -3
// with low 0 becomes 0, and 5000 becomes 999.
int clampDigits(int digits, int low) { return std::clamp(digits, low, maximumDigits); }
} // namespace

// What is derived from the settings. The once_flag can be neither copied nor moved, so a rebuild
// makes a new object, and a parser made for an earlier locale goes away with the old one.
struct NumberFormatter::Compiled {
    icu::number::LocalizedNumberFormatter formatter;
    icu::Locale locale;
    // Made on first use: most formatters only write.
    mutable std::once_flag parserOnce;
    mutable std::unique_ptr<icu::NumberFormat> parser;

    const icu::NumberFormat* numberParser() const {
        // call_once keeps two threads from making the parser together through a const formatter. A
        // failed creation leaves it null until the next rebuild, and number() then gives nothing.
        std::call_once(parserOnce, [this] {
            UErrorCode status = U_ZERO_ERROR;
            parser.reset(icu::NumberFormat::createInstance(locale, status));
            if (U_FAILURE(status)) parser.reset();
        });
        return parser.get();
    }
};

NumberFormatter::NumberFormatter(std::string locale) : locale_(std::move(locale)) { rebuild(); }

NumberFormatter::NumberFormatter(const NumberFormatter& other)
    : locale_(other.locale_), usesSignificantDigits_(other.usesSignificantDigits_),
      minimumSignificantDigits_(other.minimumSignificantDigits_),
      maximumSignificantDigits_(other.maximumSignificantDigits_),
      minimumIntegerDigits_(other.minimumIntegerDigits_),
      minimumFractionDigits_(other.minimumFractionDigits_),
      maximumFractionDigits_(other.maximumFractionDigits_), multiplier_(other.multiplier_), suffix_(other.suffix_) {
    // The ICU objects are not shared: each copy builds its own, so a later setter on one leaves
    // the other as it was.
    rebuild();
}

NumberFormatter& NumberFormatter::operator=(const NumberFormatter& other) {
    if (this != &other) {
        // The ICU formatter is built inside the copy, so an exception there leaves this object
        // untouched.
        NumberFormatter copy(other);
        std::swap(locale_, copy.locale_);
        usesSignificantDigits_ = copy.usesSignificantDigits_;
        minimumSignificantDigits_ = copy.minimumSignificantDigits_;
        maximumSignificantDigits_ = copy.maximumSignificantDigits_;
        minimumIntegerDigits_ = copy.minimumIntegerDigits_;
        minimumFractionDigits_ = copy.minimumFractionDigits_;
        multiplier_ = copy.multiplier_;
        suffix_ = copy.suffix_;
        maximumFractionDigits_ = copy.maximumFractionDigits_;
        // This takes over the formatter already built for these settings, which saves a rebuild();
        // the previous one is destroyed with copy.
        std::swap(compiled_, copy.compiled_);
    }
    return *this;
}

// Defined here because unique_ptr needs the complete Compiled to delete it, and the header only
// declares that type.
NumberFormatter::~NumberFormatter() = default;

void NumberFormatter::setLocale(std::string locale) { locale_ = std::move(locale); rebuild(); }
void NumberFormatter::setUsesSignificantDigits(bool on) { usesSignificantDigits_ = on; rebuild(); }
void NumberFormatter::setMinimumSignificantDigits(int digits) {
    minimumSignificantDigits_ = clampDigits(digits, 1);
    // A raised minimum pulls the maximum along, since ICU rejects a range whose minimum is larger:
    // from 1 to 6, a minimum of 8 gives 8 to 8.
    maximumSignificantDigits_ = std::max(maximumSignificantDigits_, minimumSignificantDigits_);
    rebuild();
}
void NumberFormatter::setMaximumSignificantDigits(int digits) {
    maximumSignificantDigits_ = clampDigits(digits, 1);
    // A lowered maximum pulls the minimum down: from 3 to 6, a maximum of 2 gives 2 to 2.
    minimumSignificantDigits_ = std::min(minimumSignificantDigits_, maximumSignificantDigits_);
    rebuild();
}
void NumberFormatter::setMinimumIntegerDigits(int digits) {
    minimumIntegerDigits_ = clampDigits(digits, 0);
    rebuild();
}
void NumberFormatter::setMinimumFractionDigits(int digits) {
    minimumFractionDigits_ = clampDigits(digits, 0);
    // Without a maximum there is nothing to keep in step, and the number of fraction digits stays
    // open upwards.
    if (maximumFractionDigits_)
        maximumFractionDigits_ = std::max(*maximumFractionDigits_, minimumFractionDigits_);
    rebuild();
}
void NumberFormatter::setMaximumFractionDigits(std::optional<int> digits) {
    maximumFractionDigits_ = digits ? std::optional(clampDigits(*digits, 0)) : std::nullopt;
    if (maximumFractionDigits_)
        minimumFractionDigits_ = std::min(minimumFractionDigits_, *maximumFractionDigits_);
    rebuild();
}

void NumberFormatter::rebuild() {
    using namespace icu::number;
    const icu::Locale locale(locale_.c_str());
    // The -1 never reaches ICU: maxFraction is read only in branches where a maximum is set.
    const int maxFraction = maximumFractionDigits_.value_or(-1);
    Precision precision = Precision::unlimited();
    // The minimum of fraction digits plays no part in this mode. With at most 4 significant digits
    // and 1 fraction digit, 12.345 becomes 12.3 by the fraction limit and 1234.56 becomes 1235 by
    // the significant one.
    if (usesSignificantDigits_) {
        if (maximumFractionDigits_)
            precision = Precision::minMaxFraction(0, maxFraction)
                            .withSignificantDigits(minimumSignificantDigits_, maximumSignificantDigits_,
                                                   UNUM_ROUNDING_PRIORITY_STRICT);
        else
            precision = Precision::minMaxSignificantDigits(minimumSignificantDigits_,
                                                            maximumSignificantDigits_);
    } else if (maximumFractionDigits_) {
        precision = Precision::minMaxFraction(minimumFractionDigits_, maxFraction);
    } else {
        precision = Precision::minFraction(minimumFractionDigits_);
    }
    auto compiled = std::make_unique<Compiled>();
    // Half-even rounding sends ties to the even neighbour: with no fraction digits 2.5 is written
    // 2 and 3.5 is written 4.
    compiled->formatter = icu::number::NumberFormatter::withLocale(locale)
                              .precision(precision)
                              .roundingMode(UNUM_ROUND_HALFEVEN)
                              .grouping(UNUM_GROUPING_OFF)
                              .integerWidth(IntegerWidth::zeroFillTo(minimumIntegerDigits_));
    compiled->locale = locale;
    compiled_ = std::move(compiled);
}

std::optional<std::string> NumberFormatter::string(double value) const {
    // A NaN's sign bit would show as "-NaN".
    if (std::isnan(value)) value = std::numeric_limits<double>::quiet_NaN();
    // Scaling comes before rounding, so the digit limits apply to the scaled number: with a factor
    // of 100 and at most 1 fraction digit, 0.1234 is written 12.3.
    value *= multiplier_;
    UErrorCode status = U_ZERO_ERROR;
    auto formatted = compiled_->formatter.formatDouble(value, status);
    icu::UnicodeString text = formatted.toString(status);
    // toString() passes on a failure of formatDouble(), so one check is enough for both.
    if (U_FAILURE(status)) return std::nullopt;
    std::string result;
    text.toUTF8String(result);
    return result + suffix_;
}

std::optional<double> NumberFormatter::number(std::string_view text) const {
    // The suffix is optional in reading: with " ns" set, both "10 ns" and "10" are accepted. It
    // has to come off first, or the parser would stop before it and the text would be refused.
    if (!suffix_.empty() && text.ends_with(suffix_)) text.remove_suffix(suffix_.size());
    const icu::NumberFormat* parser = compiled_->numberParser();
    if (!parser || text.empty()) return std::nullopt;
    const auto unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::Formattable result;
    icu::ParsePosition position(0);
    parser->parse(unicode, result, position);
    // The parser stops without an error at the first character it cannot use, so the end position
    // must be checked too: "12abc" stops at 2 of 5 and gives nothing.
    if (position.getErrorIndex() >= 0 || position.getIndex() != unicode.length()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const double value = result.getDouble(status);
    if (U_FAILURE(status)) return std::nullopt;
    return multiplier_ == 1 ? value : value / multiplier_;
}

} // namespace Support
