/*
 * Turns points in time into ISO 8601 text and back. Both directions go through Unix seconds, split
 * into whole days and a second of the day, and a pair of private helpers maps day counts to civil
 * dates and back. Parsing checks every field before any arithmetic, so a malformed text or an
 * impossible date yields no value.
 */
#include "Support/core/values/Date.hpp"

#include "Support/core/values/Calendar.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace Support {

namespace {

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian calendar).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February belong to the preceding year here, which puts the leap day at the end.
    // For 2001-01-01, y becomes 2000, era 5 and doy 306, so the result is 730485 + 306 - 719468 =
    // 11323 days.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to get the floor; yoe
    // then stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = unsigned(z - era * 146097);
    // Takes out the leap days already passed before dividing by 365. The last day of an era,
    // 146096, gives 145999 / 365 = 399, where a plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Reads exactly `count` decimal digits, without sign or blanks. On a wrong character `value` holds
// a partial number, so it counts only when the result is true.
bool digits(std::string_view text, size_t at, size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

Date Date::now() {
    const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    return fromTimeIntervalSince1970(std::chrono::duration<double>(since1970).count());
}

std::string Date::iso8601String(bool withFractionalSeconds) const {
    const double unix = timeIntervalSince1970();
    // The bound also keeps the cast to int64_t below in range.
    if (!std::isfinite(unix) || std::fabs(unix) > 1e15) return "invalid date";
    double whole = std::floor(unix);
    int millis = int(std::lround((unix - whole) * 1000));
    // Rounding can reach a full second: a fraction of .9996 becomes 1000 ms and must carry, as the
    // field has three digits.
    if (millis == 1000) whole += 1, millis = 0;
    const auto total = int64_t(whole);
    int64_t days = total / 86400, rest = total % 86400;
    // Before 1970 the remainder is negative: -1 becomes day -1, second 86399.
    if (rest < 0) rest += 86400, days -= 1;
    int64_t year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    char buffer[64];
    if (withFractionalSeconds)
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ", (long long)year, month,
                      day, int(rest / 3600), int(rest / 60 % 60), int(rest % 60), millis);
    else
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02dZ", (long long)year, month, day,
                      int(rest / 3600), int(rest / 60 % 60), int(rest % 60));
    return buffer;
}

std::optional<Date> Date::parseISO8601(std::string_view text) {
    int year, month, day, hour, minute, second;
    // The length test must precede the direct indexing of `text`; the `||` chain stops at the
    // first failure.
    if (!digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !digits(text, 5, 2, month) ||
        text[7] != '-' || !digits(text, 8, 2, day) || text[10] != 'T' || !digits(text, 11, 2, hour) ||
        text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
        return std::nullopt;
    // Second 60 is accepted for leap seconds and comes out as the first second of the next minute.
    // The month must be checked before monthLength uses it as a table index.
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    if (day > monthLength(month, year)) return std::nullopt;
    size_t at = 19;
    double fraction = 0;
    if (at < text.size() && text[at] == '.') {
        double scale = 0.1;
        size_t start = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            fraction += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        // A point needs at least one digit after it.
        if (at == start) return std::nullopt;
    }
    int offset = 0;
    if (at < text.size() && text[at] == 'Z') {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const int sign = text[at] == '-' ? -1 : 1;
        int oh, om;
        if (!digits(text, at + 1, 2, oh)) return std::nullopt;
        size_t next = at + 3;
        if (next < text.size() && text[next] == ':') ++next;
        if (!digits(text, next, 2, om)) return std::nullopt;
        offset = sign * (oh * 3600 + om * 60);
        at = next + 2;
    } else {
        return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    const int64_t days = daysFromCivil(year, unsigned(month), unsigned(day));
    // Local time is ahead of UTC for a positive offset, so it is subtracted: 12:00+02:00 is 10:00
    // UTC.
    const double unix = double(days * 86400 + hour * 3600 + minute * 60 + second - offset) + fraction;
    return fromTimeIntervalSince1970(unix);
}

} // namespace Support
