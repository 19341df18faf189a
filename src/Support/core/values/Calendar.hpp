#pragma once
// Gregorian calendar arithmetic on Julian dates (UT), without kernels: the
// time axes of plots label their ticks with it. A civil day begins at Julian
// date n + 0.5.

#include <cstdint>
#include <optional>
#include <utility>

namespace Support {

struct JulianDayComponents {
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, nanosecond = 0;
};

// The calendar fields of a Julian date; nothing when it is not finite or its
// day number does not fit 64 bits. Hour and minute are clamped to their ranges.
std::optional<JulianDayComponents> julianDayComponents(double julianDate);
bool isLeapYear(int64_t year);
// The number of days of a month (1 to 12) of the year.
int64_t monthLength(int64_t month, int64_t year);
// 1 for 1 January.
int64_t dayOfYear(int64_t day, int64_t month, int64_t year);
// (day of the month, month) of a day of the year (1-based) that exists in the year.
std::pair<int64_t, int64_t> monthAndDay(int64_t dayOfYear, int64_t year);
// The Julian day number of a date (the Julian date of its noon).
int64_t julianDayNumber(int64_t year, int64_t month, int64_t day);

} // namespace Support
