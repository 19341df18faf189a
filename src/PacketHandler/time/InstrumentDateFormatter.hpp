#pragma once
// The date formatter with which instrument dates are shown: one of four fixed
// patterns, a time zone and a locale (ICU, "en_US_POSIX" by default). The
// import's data tab shows its dates with `doyLong`.
//
//   auto formatter = makeDateFormatter(DateFormat::doyLong);   // UTC
//   formatter.string(date);                                     // "2024-032/12:00:00.250"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Support/core/values/Date.hpp"

namespace PacketHandler {

enum class DateFormat { doyShort, dayMonthShort, doyLong, dayMonthLong };

// "y-DDD/HH:mm:ss", "yyyy-MM-dd'T'HH:mm:ss", "y-DDD/HH:mm:ss'.'SSS",
// "yyyy-MM-dd'T'HH:mm:ss'.'SSS".
std::string_view pattern(DateFormat format);

class InstrumentDateFormatter {
public:
    InstrumentDateFormatter(DateFormat format, const std::optional<std::string>& timeZone, const std::string& locale);
    ~InstrumentDateFormatter();
    InstrumentDateFormatter(InstrumentDateFormatter&&) noexcept;
    InstrumentDateFormatter& operator=(InstrumentDateFormatter&&) noexcept;

    std::string string(Support::Date date) const;
    // The date a text in the pattern names; none for text that does not match.
    std::optional<Support::Date> date(std::string_view text) const;
    // The time-zone identifier in use.
    std::string timeZone() const;

private:
    struct Formatter;
    std::unique_ptr<Formatter> formatter_;
};

// A new formatter of the pattern, in `timeZone` (an identifier) or, without
// one, in the zone the abbreviation "UTC" names (the platform's default zone
// should that fail), with `locale`.
InstrumentDateFormatter makeDateFormatter(DateFormat format, const std::optional<std::string>& timeZone = std::nullopt,
                                          const std::string& locale = "en_US_POSIX");

} // namespace PacketHandler
