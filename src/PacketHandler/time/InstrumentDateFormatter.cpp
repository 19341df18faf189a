/*
 * Formats dates as text and reads text back into dates through a single ICU SimpleDateFormat, held
 * in a struct defined only here so that ICU types stay out of the header. The constructor prepares
 * that object in full: pattern and locale, strict reading, then the zone. Formatting, reading and
 * the zone query all go through it afterwards. A moved-from formatter holds no such object, so it
 * may only be assigned to or destroyed.
 */
#include "PacketHandler/time/InstrumentDateFormatter.hpp"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <stdexcept>

#include "PacketHandler/time/InstrumentTimezone.hpp"

namespace PacketHandler {

std::string_view pattern(DateFormat format) {
    switch (format) {
    case DateFormat::doyShort: return "y-DDD/HH:mm:ss";
    case DateFormat::dayMonthShort: return "yyyy-MM-dd'T'HH:mm:ss";
    case DateFormat::doyLong: return "y-DDD/HH:mm:ss'.'SSS";
    case DateFormat::dayMonthLong: return "yyyy-MM-dd'T'HH:mm:ss'.'SSS";
    }
    // Reached only by a value outside the four enumerators. With no default label, compilers can
    // warn when an enumerator is added without a pattern.
    return "";
}

std::optional<std::string> timeZoneIdentifier(std::string_view abbreviation) {
    // The platform's abbreviation table, for the abbreviations the system uses.
    if (abbreviation == "UTC") return "UTC";
    // A region rather than a fixed offset: summer dates show at UTC-6, winter dates at UTC-7.
    if (abbreviation == "MDT") return "America/Denver";
    if (abbreviation == "MET") return "MET";
    return std::nullopt;
}

struct InstrumentDateFormatter::Formatter {
    std::unique_ptr<icu::SimpleDateFormat> format;
};

namespace {
icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}
} // namespace

InstrumentDateFormatter::InstrumentDateFormatter(DateFormat format, const std::optional<std::string>& timeZone,
                                                 const std::string& locale)
    : formatter_(std::make_unique<Formatter>()) {
    // ICU reports errors through this status instead of throwing, and its functions do nothing
    // when handed a failed one, so it must start at zero.
    UErrorCode status = U_ZERO_ERROR;
    formatter_->format =
        std::make_unique<icu::SimpleDateFormat>(unicode(pattern(format)), icu::Locale(locale.c_str()), status);
    if (U_FAILURE(status)) throw std::runtime_error("date formatter cannot be made");
    // Strict reading: a field out of its range (day 366 of a common year, hour
    // 24) names no date instead of rolling over into the next one.
    formatter_->format->setLenient(false);
    // A given zone is taken as an identifier and does not pass through the abbreviation table.
    const auto zone = timeZone ? timeZone : timeZoneIdentifier("UTC");
    if (zone) {
        std::unique_ptr<icu::TimeZone> made(icu::TimeZone::createTimeZone(unicode(*zone)));
        // For an identifier it does not know, ICU returns its "unknown" zone, not null. The
        // formatter then keeps the default zone it was built with. adoptTimeZone takes ownership,
        // hence the release.
        if (*made != icu::TimeZone::getUnknown()) formatter_->format->adoptTimeZone(made.release());
    }
}

// Defaulted here because unique_ptr can delete Formatter only where that type is complete.
InstrumentDateFormatter::~InstrumentDateFormatter() = default;
InstrumentDateFormatter::InstrumentDateFormatter(InstrumentDateFormatter&&) noexcept = default;
InstrumentDateFormatter& InstrumentDateFormatter::operator=(InstrumentDateFormatter&&) noexcept = default;

std::string InstrumentDateFormatter::string(Support::Date date) const {
    icu::UnicodeString text;
    // The formatter cuts the milliseconds off; taken to the nearest
    // microsecond first, an instant such as .3 s, held as .29999997, shows
    // as .300 and not as .299.
    const double microseconds = std::nearbyint(date.timeIntervalSince1970() * 1e6);
    // UDate counts milliseconds as a double: 300000 microseconds become 300.0. Finer parts are
    // still cut, so .2996 s shows as .299.
    formatter_->format->format(UDate(microseconds / 1000.0), text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::optional<Support::Date> InstrumentDateFormatter::date(std::string_view text) const {
    UErrorCode status = U_ZERO_ERROR;
    const auto source = unicode(text);
    icu::ParsePosition position(0);
    const UDate parsed = formatter_->format->parse(source, position);
    // The error index stays -1 on success. ICU also accepts a matching prefix, so the end position
    // must equal the length: under doyShort, "2024-032/12:00:00Z" stops at 17 of 18 and gives
    // none.
    if (position.getErrorIndex() >= 0 || position.getIndex() != source.length() || U_FAILURE(status))
        return std::nullopt;
    return Support::Date::fromTimeIntervalSince1970(parsed / 1000.0);
}

std::string InstrumentDateFormatter::timeZone() const {
    icu::UnicodeString id;
    formatter_->format->getTimeZone().getID(id);
    std::string result;
    id.toUTF8String(result);
    return result;
}

InstrumentDateFormatter makeDateFormatter(DateFormat format, const std::optional<std::string>& timeZone,
                                          const std::string& locale) {
    return InstrumentDateFormatter(format, timeZone, locale);
}

} // namespace PacketHandler
