/*
 * Converts between fractional Julian dates, civil dates and days of the year, using integer
 * division for the calendar part. One function splits a date into day and time of day, another
 * goes from a date back to its day number, and the month-length table with the leap-year rule
 * links months to days of the year.
 */
#include "Support/core/values/Calendar.hpp"

#include <algorithm>
#include <cmath>

namespace Support {

std::optional<JulianDayComponents> julianDayComponents(double julianDate) {
    const double t = julianDate + 0.5;
    const double z = std::floor(t);
    // Tested before the cast, because converting a NaN or an out-of-range double to an integer is
    // undefined.
    if (!std::isfinite(z) || z < -9.0e18 || z > 9.0e18) return std::nullopt;
    const int64_t Z = int64_t(z);
    double f = t - z;
    // Rounding can leave f just below a whole hour or minute; eps lifts it over before the floor.
    // It grows with the day number, as the spacing of doubles does. The remainder may then fall
    // slightly below zero, which the max for the seconds catches.
    const double eps = std::max(std::fabs(z) * 1e-12, 1e-12);
    JulianDayComponents c;
    c.hour = std::clamp<int64_t>(int64_t(std::floor(f * 24 + eps)), 0, 23);
    f -= double(c.hour) / 24.0;
    c.minute = std::clamp<int64_t>(int64_t(std::floor(f * 1440 + eps)), 0, 59);
    f -= double(c.minute) / 1440.0;
    const double s = std::max(0.0, f * 86400);
    c.second = int64_t(s);
    c.nanosecond = int64_t((s - std::floor(s)) * 1e9);
    // Day number to Gregorian date (Richards' algorithm).
    const int64_t a = Z + 32044;
    const int64_t b = (4 * a + 3) / 146097;
    const int64_t cc = a - (146097 * b) / 4;
    const int64_t d = (4 * cc + 3) / 1461;
    const int64_t e = cc - (1461 * d) / 4;
    const int64_t m = (5 * e + 2) / 153;
    c.day = e - (153 * m + 2) / 5 + 1;
    c.month = m + 3 - 12 * (m / 10);
    c.year = 100 * b + d - 4800 + m / 10;
    return c;
}

bool isLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

namespace {
constexpr int monthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
} // namespace

int64_t monthLength(int64_t month, int64_t year) { return month == 2 && isLeapYear(year) ? 29 : monthLengths[month - 1]; }

int64_t dayOfYear(int64_t day, int64_t month, int64_t year) {
    int64_t days = day;
    for (int64_t m = 1; m < month && m <= 12; ++m) days += monthLength(m, year);
    return days;
}

// Day 61 of 2024 loses 31, then 29, and ends as 1 March.
std::pair<int64_t, int64_t> monthAndDay(int64_t day, int64_t year) {
    int64_t month = 1;
    while (month < 12 && day > monthLength(month, year)) {
        day -= monthLength(month, year);
        ++month;
    }
    return {day, month};
}

// Years are counted from March, so the leap day comes last: 1 January 2000 has y = 6799 and m =
// 10, giving 2451545.
int64_t julianDayNumber(int64_t year, int64_t month, int64_t day) {
    const int64_t a = month < 3 ? 1 : 0;
    const int64_t y = year + 4800 - a;
    const int64_t m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

} // namespace Support
