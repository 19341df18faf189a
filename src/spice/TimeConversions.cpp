// Calendar arithmetic, toolkit time conversions and spacecraft clocks.

#include "spice/TimeConversions.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "Support/core/errors/Logging.hpp"
#include "spice/EventTime.hpp"
#include "spice/Spice.hpp"
#include "spice/toolkit/NumberText.hpp"

namespace Spice {
namespace {

// The conversions log to the event-time logger.
auto eventLog() { return Support::namedLogger<"Spice.EventTime">(); }

// For failures found here and not reported by the toolkit. Because it never returns, callers need
// no return statement after it.
[[noreturn]] void ownError(SpiceError::ErrorKind kind, const std::string& message) {
    throw SpiceError(kind, std::nullopt, std::nullopt, message, "");
}

// The limits lie just inside the range of a 64-bit integer, about 9.22e18 either way, since
// converting a larger double is undefined. NaN and infinities fail too.
bool fits(double v) { return std::isfinite(v) && v > -9.2e18 && v < 9.2e18; }

// The negated test also sends NaN to 0. The upper limit matters when the rounding allowance in
// jd2components lifts a time just before midnight to hour 24: it stays at 23.
std::int64_t clampField(double v, std::int64_t high) {
    if (!(v >= 0)) return 0;
    if (v > static_cast<double>(high)) return high;
    return static_cast<std::int64_t>(v);
}

// Seconds of 2001-01-01 from a day number (JDN of the civil date).
constexpr double jdn2001 = 2451911.0;

// Counts years from March, so that the leap day falls at the end of the year and January and
// February belong to the year before. For 2000-01-01, a is 1, y is 6799 and m is 10, which gives
// 2451545. Negative years are read without a year zero: -1 becomes astronomical year 0.
long long jdnOf(long long year, long long month, long long day) {
    const long long a = month < 3 ? 1 : 0;
    const long long y = year + (year < 0 ? 1 : 0) - a + 4800;
    const long long m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// Strict reading of a whole text as a number.
std::optional<double> strictNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The number must fill the whole text: "12:3" and "12 " give no value. from_chars also accepts
    // no leading blank or plus sign, and it ignores the locale.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

// The shortest text that reads back as the same double. A whole number gets a decimal point, so 12
// becomes "12.0"; a text with an exponent stays as it is.
std::string shortest(double v) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string s(buffer, r.ptr);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

} // namespace

CalendarComponents jd2components(double jd) {
    // Julian days begin at noon. Adding half a day makes the whole part the civil day number and
    // the rest the time since midnight: 2451545.0 gives day 2451545 and 0.5, which is 12:00.
    const double t = jd + 0.5;
    const double z = std::floor(t);
    if (!fits(z)) ownError(SpiceError::ErrorKind::timeConversionError, "jd2components(_:).401 Julian day out of range");
    const long long Z = static_cast<long long>(z);
    double f = t - z;
    // A Julian day near the present resolves only some 40 microseconds, so a full hour may arrive
    // slightly short. The allowance, about 2.5e-6 for such days, lifts 11.9999999 hours to 12
    // before the floor; without it the result would be 11:59:59.99.
    const double eps = std::max(std::fabs(z) * 1e-12, 1e-12);
    CalendarComponents c;
    c.hour = clampField(std::floor(f * 24 + eps), 23);
    f -= static_cast<double>(c.hour) / 24.0;
    c.minute = clampField(std::floor(f * 1440 + eps), 59);
    f -= static_cast<double>(c.minute) / 1440.0;
    double s = f * 86400;
    // When the allowance has lifted the hour or the minute, the remainder falls just below zero.
    if (s < 0) s = 0;
    c.second = static_cast<std::int64_t>(s);
    c.nanosecond = static_cast<std::int64_t>((s - std::floor(s)) * 1e9);
    // The inverse of the count in jdnOf: b counts centuries, d years within the century, e days
    // since 1 March, and m months from March as 0. Day 2451545 gives b 67, d 99, e 306 and m 10.
    // The term m / 10 is 1 for January and February and moves them into the next year, here 1
    // January 2000.
    const long long a = Z + 32044;
    const long long b = (4 * a + 3) / 146097;
    const long long cc = a - (146097 * b) / 4;
    const long long d = (4 * cc + 3) / 1461;
    const long long e = cc - (1461 * d) / 4;
    const long long m = (5 * e + 2) / 153;
    c.day = e - (153 * m + 2) / 5 + 1;
    c.month = m + 3 - 12 * (m / 10);
    c.year = 100 * b + d - 4800 + m / 10;
    return c;
}

// The day fraction is summed on its own before it meets the large day number, which keeps rounding
// small. The -0.5 is there because the civil day starts half a day before its Julian day number:
// 12:00 on 2000-01-01 gives exactly 2451545.0. Fields are not checked, and date2jd relies on hour
// 24 being accepted.
double components2jd(std::int64_t day, std::int64_t month, std::int64_t year, std::int64_t hour, std::int64_t minute,
                     std::int64_t second, std::int64_t nanosecond) {
    const long long jdn = jdnOf(year, month, day);
    const double frac = ((static_cast<double>(hour) / 24.0 - 0.5) + static_cast<double>(minute) / 1440.0) +
                        (static_cast<double>(second) + static_cast<double>(nanosecond) / 1e9) / 86400.0;
    const double eps = std::min(std::fabs(static_cast<double>(jdn)) * 2.220446049250313e-16, 2.220446049250313e-16);
    return static_cast<double>(jdn) + (frac + eps);
}

Support::Date components2date(std::int64_t day, std::int64_t month, std::int64_t year, std::int64_t hour,
                              std::int64_t minute, std::int64_t second, std::int64_t nanosecond) {
    // The proleptic Gregorian day (astronomical year as given).
    const long long a = month < 3 ? 1 : 0;
    // Unlike jdnOf, this leaves negative years unshifted, which matches the years that
    // jd2components returns and jd2date passes on.
    const long long y = year - a + 4800;
    const long long m = month + 12 * a - 3;
    const long long jdn = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    // Whole seconds are exact in a double; only the fraction rounds.
    const double seconds = (static_cast<double>(jdn) - jdn2001) * 86400.0 + static_cast<double>(hour) * 3600.0 +
                           static_cast<double>(minute) * 60.0 + static_cast<double>(second) +
                           static_cast<double>(nanosecond) / 1e9;
    return Support::Date(seconds);
}

Support::Date jd2date(double jd) {
    const CalendarComponents c = jd2components(jd);
    return components2date(c.day, c.month, c.year, c.hour, c.minute, c.second, c.nanosecond);
}

std::optional<double> date2jd(Support::Date date) {
    const double t = date.timeIntervalSinceReferenceDate();
    if (!std::isfinite(t)) return std::nullopt;
    // Rounding down keeps the rest of the day non-negative for dates before 2001: -1 s becomes day
    // -1 with 86399 s left.
    const double days = std::floor(t / 86400.0);
    double rest = t - days * 86400.0;
    long long whole = static_cast<long long>(std::floor(rest));
    // Calendar fields carry nanoseconds rounded to the nearest.
    long long ns = std::llround((rest - static_cast<double>(whole)) * 1e9);
    // Rounding can reach a full second, for example from 0.9999999996, which must be carried into
    // the whole seconds.
    if (ns >= 1000000000) {
        ns -= 1000000000;
        ++whole;
    }
    CalendarComponents c = jd2components(jdn2001 + days);  // noon of that civil day gives the date
    c.hour = whole / 3600;
    c.minute = (whole / 60) % 60;
    c.second = whole % 60;
    c.nanosecond = ns;
    // The carry can bring the count to 86400 seconds. Hour 24 then adds a full day, so the result
    // is the following midnight and the date needs no change.
    if (c.hour >= 24) return components2jd(c.day, c.month, c.year, 24, 0, 0, 0);
    return components2jd(c.day, c.month, c.year, c.hour, c.minute, c.second, c.nanosecond);
}

// Compares the weekdays of 1 January in this year and the next. They move on by one day after 365
// days and by two after 366, so 2000, whose count runs from 2451545 to 2451911, is a leap year.
// The added 7 keeps the difference from going negative.
bool isLeapYear(std::int64_t year) {
    auto weekday = [](std::int64_t y) {
        const long long n = jdnOf(y, 1, 1);
        const double eps = std::min(std::fabs(static_cast<double>(n)) * 2.220446049250313e-16, 2.220446049250313e-16);
        return std::fmod(static_cast<double>(n) - 0.5 + eps + 1, 7.0);
    };
    return std::fmod(weekday(year + 1) - weekday(year) + 7, 7.0) != 1.0;
}

// The month is checked because it bounds the sum over the table; the day is added as given. 1
// March 2000 gives 31 + 29 + 1 = 61.
std::int64_t dayOfYear(std::int64_t day, std::int64_t month, std::int64_t year) {
    if (month < 1 || month > 12) ownError(SpiceError::ErrorKind::timeConversionError, "dayOfYear(day:month:year:).402 Invalid month");
    const int lengths[12] = {31, isLeapYear(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::int64_t n = day;
    for (int m = 1; m < month; ++m) n += lengths[m - 1];
    return n;
}

// The inverse of dayOfYear. January and February are taken off first, because from March on the
// month limits are the same in every year. Day 92 of 2001 leaves r = 61 and q = 33, which is below
// 62, so the result is 33 - 31 = 2 April.
std::pair<std::int64_t, std::int64_t> dayAndMonth(std::int64_t n, std::int64_t year) {
    const std::int64_t f = isLeapYear(year) ? 29 : 28;
    if (n < 1) ownError(SpiceError::ErrorKind::timeConversionError, "dayAndMonth(dayOfYear:year:).403 Day outside the year");
    if (n < 32) return {n, 1};
    const std::int64_t r = n - 31;
    if (r <= f) return {r, 2};
    const std::int64_t q = r - f;
    const std::int64_t limits[10] = {32, 62, 93, 123, 154, 185, 215, 246, 276, 307};
    const std::int64_t offsets[10] = {0, 31, 61, 92, 122, 153, 184, 214, 245, 275};
    for (int i = 0; i < 10; ++i)
        if (q < limits[i]) return {q - offsets[i], i + 3};
    // Reached by day 366 of a common year or day 367 of a leap year, for instance.
    ownError(SpiceError::ErrorKind::timeConversionError, "dayAndMonth(dayOfYear:year:).404 Day outside the year");
}

// The value travels as text with the "JD" mark, which the toolkit reads as a UTC Julian date, so
// leap seconds are applied.
double jd2et(double jd) {
    return Spice::utc2et("JD " + SpiceToolkit::fixedText(jd, 14));
}

double et2jd(double et) {
    const auto text = Spice::et2utc(et, "J", 12);
    if (!text) {
        eventLog()->error("Failed to convert string to double");
        ownError(SpiceError::ErrorKind::failedStringConversion, "et2jd(_:).405");
    }
    // The toolkit's text starts with "JD ", which is cut off below; a shorter text would make
    // substr throw.
    if (text->size() < 3) return 0;
    return SpiceToolkit::leadingNumber(std::string_view(*text).substr(3));
}

// ISOD is the year and day-of-year form, such as 1987-102T16:31:12. With no decimals, fractions of
// a second are lost. The three-argument call is the toolkit wrapper, not this function.
std::string et2utc(double et) {
    const auto text = Spice::et2utc(et, "ISOD", 0);
    if (!text) {
        eventLog()->error("Failed to string conversion");
        ownError(SpiceError::ErrorKind::failedStringConversion, "et2utc(_:).406");
    }
    return *text;
}

std::string jd2utc(double jd) {
    const auto text = Spice::et2utc(jd2et(jd), "ISOD", 0);
    if (!text) {
        eventLog()->error("Failed to convert to string");
        ownError(SpiceError::ErrorKind::failedStringConversion, "jd2utc(_:).407");
    }
    return *text;
}

double utc2jd(const std::string& utc) { return et2jd(utc2et(utc)); }
// Passes through a Julian day held in a double, so the date is good only to some tens of
// microseconds. The same holds for et2date.
Support::Date utc2date(const std::string& utc) { return jd2date(et2jd(utc2et(utc))); }
Support::Date et2date(double et) { return jd2date(et2jd(et)); }
// Stays in TDB and needs no leap seconds, whereas et2jd yields UTC. For et = 0 this gives
// 2451545.0 and et2jd a value about 64 s earlier.
double et2tdbJulianDate(double et) { return j2000() + et / spd(); }
double tdbJulianDate2et(double jd) { return (jd - j2000()) * spd(); }
Support::Date tdbJulianDate2date(double jd) { return jd2date(et2jd(tdbJulianDate2et(jd))); }
std::optional<double> date2tdbJulianDate(Support::Date date) { return j2000() + EventTime::date2et(date) / spd(); }
// The TDB day number is read as if it were a UTC one, so the result shows TDB clock time and is
// shifted from the true instant. tdbJulianDate2date, by contrast, converts back to UTC and keeps
// the instant.
Support::Date date2tdbDate(Support::Date date) { return jd2date(*date2tdbJulianDate(date)); }

std::pair<std::int64_t, std::int64_t> splitSclk(double value, double tickLength) {
    if (!fits(value)) ownError(SpiceError::ErrorKind::timeConversionError, "splitSclk(_:tickLength:).408 Invalid clock value");
    const std::int64_t seconds = static_cast<std::int64_t>(std::floor(value));
    const double fraction = value - std::trunc(value);
    return {seconds, static_cast<std::int64_t>(std::llround(fraction / tickLength))};
}

double et2sclk(double et, SpiceObject sc) {
    const auto text = sce2s(sc.spiceId(), et);
    if (!text) {
        eventLog()->error("Failed to convert et into sclk string");
        ownError(SpiceError::ErrorKind::timeConversionError, "et2sclk(_:sc:).409");
    }
    // Drops the partition, a single digit and its slash, so the returned number no longer says
    // which partition it came from.
    const std::string rest = text->size() > 2 ? text->substr(2) : std::string();
    // This clock's text is read as one decimal number; a text that is not one gives 0 and no
    // error.
    if (sc == SpiceObject::qorHost) return strictNumber(rest).value_or(0.0);
    std::vector<double> numbers;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = rest.find(':', start);
        if (end == std::string::npos) end = rest.size();
        const std::string piece = rest.substr(start, end - start);
        // Empty and unreadable pieces are skipped, and the count below then decides. "100:3" gives
        // 100 plus three tick lengths.
        if (!piece.empty())
            if (auto v = strictNumber(piece)) numbers.push_back(*v);
        start = end + 1;
    }
    if (numbers.size() != 2) {
        eventLog()->error("Splitting {} at : did not result in two values!", rest);
        ownError(SpiceError::ErrorKind::failedStringConversion,
                 sc == SpiceObject::tavoHost ? "et2sclk(_:sc:).410" : "et2sclk(_:sc:).411");
    }
    return numbers[0] + numbers[1] * sclkTickLength;
}

// Writes the clock text that scencd reads. With partition 1, the Qor host's 12.5 becomes "1/12.5",
// or "1/12.000" when stripped; the other spacecraft get seconds and ticks parted by a colon, and
// stripSubseconds does not affect them.
std::string sclkText(double sclk, std::int64_t partition, bool stripSubseconds, SpiceObject sc) {
    const std::string p = std::to_string(partition) + "/";
    if (sc == SpiceObject::qorHost) {
        if (stripSubseconds) {
            if (!fits(sclk)) ownError(SpiceError::ErrorKind::timeConversionError, "sclk2et(_:partition:stripSubseconds:sc:).412 Invalid clock value");
            return p + std::to_string(static_cast<std::int64_t>(std::trunc(sclk))) + ".000";
        }
        return p + shortest(sclk);
    }
    const auto [seconds, ticks] = splitSclk(sclk, sclkTickLength);
    return p + std::to_string(seconds) + ":" + std::to_string(ticks);
}

// scencd turns the text into the toolkit's running tick count, and sct2e turns that count into
// ephemeris time.
double sclk2et(double sclk, std::int64_t partition, bool stripSubseconds, SpiceObject sc) {
    const double ticks = scencd(sc.spiceId(), sclkText(sclk, partition, stripSubseconds, sc));
    return sct2e(sc.spiceId(), ticks);
}

// Takes fields that are already split, so no fraction is rounded. For the Qor host the ticks are
// left out and ".000" is written.
double sclk2et(std::int64_t seconds, std::int64_t ticks, std::int64_t partition, SpiceObject sc) {
    const std::string text = std::to_string(partition) + "/" + std::to_string(seconds) +
                             (sc == SpiceObject::qorHost ? std::string(".000") : ":" + std::to_string(ticks));
    return sct2e(sc.spiceId(), scencd(sc.spiceId(), text));
}

double jd2sclk(double jd, SpiceObject sc) { return et2sclk(jd2et(jd), sc); }
// Also hands back the ephemeris time found on the way, which saves the caller a second conversion.
double jd2sclk(double jd, SpiceObject sc, double& et) {
    et = jd2et(jd);
    return et2sclk(et, sc);
}
// The clock number carries no partition, so 1 is assumed; a reading from a later partition would
// be placed in the first.
double sclk2jd(double sclk, SpiceObject sc) { return et2jd(sclk2et(sclk, 1, false, sc)); }
double sclk2jd(double sclk, SpiceObject sc, double& et) {
    et = sclk2et(sclk, 1, false, sc);
    return et2jd(et);
}

} // namespace Spice
