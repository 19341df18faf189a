#pragma once
// A point in time as records store it: seconds since 2001-01-01T00:00:00Z
// (the reference date), as a double. Coded records write it as that number in
// JSON and as a date in property lists; Unix time is 978307200 seconds more.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace Support {

class Date {
public:
    // Seconds between 1970-01-01 and 2001-01-01.
    static constexpr double timeIntervalBetween1970AndReferenceDate = 978307200.0;

    constexpr Date() = default;
    constexpr explicit Date(double timeIntervalSinceReferenceDate)
        : seconds_(timeIntervalSinceReferenceDate) {}

    static constexpr Date fromTimeIntervalSince1970(double seconds) {
        return Date(seconds - timeIntervalBetween1970AndReferenceDate);
    }
    static Date now();

    constexpr double timeIntervalSinceReferenceDate() const { return seconds_; }
    constexpr double timeIntervalSince1970() const {
        return seconds_ + timeIntervalBetween1970AndReferenceDate;
    }
    constexpr double timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

    // ISO 8601 in UTC, "2001-01-01T00:00:00Z"; fractional seconds are dropped
    // unless `withFractionalSeconds` ("2001-01-01T00:00:00.250Z").
    std::string iso8601String(bool withFractionalSeconds = false) const;
    // Reads "YYYY-MM-DDThh:mm:ss[.fff](Z|±hh:mm|±hhmm)"; no value for anything else.
    static std::optional<Date> parseISO8601(std::string_view text);

    friend constexpr auto operator<=>(Date, Date) = default;
    friend constexpr bool operator==(Date, Date) = default;

private:
    double seconds_ = 0;
};

} // namespace Support
