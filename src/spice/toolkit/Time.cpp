// Time: UTC texts, the leap-seconds kernel, TDT and TDB (ephemeris time).

#include <cctype>
#include <cmath>
#include <cstdio>

#include "spice/toolkit/Internal.hpp"
#include "spice/toolkit/NumberText.hpp"

namespace SpiceToolkit {
namespace detail {
namespace {

// Converts time texts to ephemeris seconds and back. Parsing first gives formal seconds, a count
// that gives a day 86400 s and is zero at noon on 2000-01-01; utcToEt then adds the leap-second
// offset, deltaTA and the periodic TDB term, in that order. et2utc undoes those steps through
// etToTt and utcParts, rounds, and splits the result into calendar fields. Both directions take
// their constants from the kernel pool through leapTable, which keeps a per-thread copy until the
// pool generation changes, so the leapseconds variables must be loaded before a UTC conversion.
const char* const monthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool leapYear(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month indexes the array directly, so m must lie in 1 to 12 before this is called.
int daysInMonth(long long y, int m) {
    static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : d[m - 1];
}

// Days from 2000-01-01 of a proleptic Gregorian date.
long long dayNumber(long long y, int m, int d) {
    // January and February count as months 10 and 11 of the previous year (a = 1), which puts the
    // leap day at the end of the counted year. For 2000-01-01, yy is 6799 and mm is 10, jdn comes
    // to 2451545 and the result is 0.
    const long long a = (14 - m) / 12;
    const long long yy = y + 4800 - a;
    const long long mm = m + 12 * a - 3;
    const long long jdn = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return jdn - 2451545;
}

// Inverse of dayNumber: it peels off centuries (b), years (dd) and months counted from March (mm).
// For days = 0 it finds b = 67, dd = 99, e = 306 and mm = 10, which gives 2000-01-01; mm / 10 is 1
// for January and February and moves them into the next year.
void civilFromDays(long long days, long long& y, int& m, int& d) {
    const long long z = days + 2451545;
    const long long a = z + 32044;
    const long long b = (4 * a + 3) / 146097;
    const long long c = a - 146097 * b / 4;
    const long long dd = (4 * c + 3) / 1461;
    const long long e = c - 1461 * dd / 4;
    const long long mm = (5 * e + 2) / 153;
    d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
    m = static_cast<int>(mm + 3 - 12 * (mm / 10));
    y = 100 * b + dd - 4800 + mm / 10;
}

// A run of digits or a run of letters from the date part. Separators are dropped, so the order and
// length of the tokens are what tells the date forms apart.
struct Token {
    std::string text;
    bool number = false;
};

[[noreturn]] void badTime(std::string_view text, const std::string& why) {
    fail("SPICE(INVALIDTIMESTRING)", "The time string '" + std::string(text) + "' could not be parsed: " + why + ".");
}

// values and epochs run in parallel: entry i is the offset that applies from epochs[i] on. A table
// returned by leapTable has at least one entry and strictly increasing epochs, which the lookups
// rely on.
struct LeapTable {
    double deltaTA = 32.184;
    double k = 0, eb = 0, m0 = 0, m1 = 0;
    std::vector<double> values;  // TAI-UTC
    std::vector<double> epochs;  // formal UTC seconds
};

LeapTable leapTable() {
    auto& s = state();
    // Starts at the largest value so that the first call on a thread builds the table instead of
    // returning the empty one.
    static thread_local unsigned long long generation = ~0ull;
    static thread_local LeapTable cached;
    if (generation == s.poolGeneration) return cached;
    const auto* at = poolVariable("DELTET/DELTA_AT");
    if (!at)
        fail("SPICE(NOLEAPSECONDS)", "The variable that points to the leapseconds (DELTET/DELTA_AT) could not be "
                                     "located in the kernel pool. It is likely that the leapseconds kernel has not "
                                     "been loaded via the routine FURNSH.");
    LeapTable t;
    const auto table = poolNumbers("DELTET/DELTA_AT");
    if (table.size() < 2 || table.size() % 2 != 0)
        fail("SPICE(BADLEAPSECONDS)", "The leapseconds table DELTET/DELTA_AT must hold pairs of values.");
    // The pool array alternates offset and epoch. The negated comparison also refuses a NaN epoch
    // after the first pair, which a plain "less or equal" test would let through.
    for (std::size_t i = 0; i < table.size(); i += 2) {
        t.values.push_back(table[i]);
        t.epochs.push_back(table[i + 1]);
        if (i > 0 && !(t.epochs.back() > t.epochs[t.epochs.size() - 2]))
            fail("SPICE(BADLEAPSECONDS)", "The epochs of the leapseconds table are not increasing.");
    }
    auto one = [](const char* name) {
        const auto v = poolNumbers(name);
        if (v.size() != 1) fail("SPICE(BADLEAPSECONDS)", std::string("The variable ") + name + " must hold one value.");
        return v[0];
    };
    t.deltaTA = one("DELTET/DELTA_T_A");
    t.k = one("DELTET/K");
    t.eb = one("DELTET/EB");
    const auto m = poolNumbers("DELTET/M");
    if (m.size() != 2) fail("SPICE(BADLEAPSECONDS)", "The variable DELTET/M must hold two values.");
    t.m0 = m[0];
    t.m1 = m[1];
    // Stored after the checks above, so a table that was refused is not cached and the next call
    // examines the pool again.
    cached = t;
    generation = s.poolGeneration;
    return t;
}

// Takes the last entry whose epoch is not after the given time; a time before the first epoch gets
// the first offset.
double deltaAt(const LeapTable& t, double formal) {
    double v = t.values.front();
    for (std::size_t i = 0; i < t.epochs.size(); ++i)
        if (t.epochs[i] <= formal) v = t.values[i];
    return v;
}

} // namespace

// The 43200 moves the origin from midnight to noon: 2000-01-01 12:00:00 gives 0, and 2000-01-02
// 00:00:00 gives 43200. Second 60 simply runs on into the next day's count.
double formalSeconds(long long year, int month, int day, int hour, int minute, double second) {
    return static_cast<double>(dayNumber(year, month, day)) * 86400.0 - 43200.0 + hour * 3600.0 + minute * 60.0 + second;
}

bool parseCalendar(std::string_view input, double& formal, bool& isJulianDate) {
    double second = 0;
    return parseCalendarSeconds(input, formal, isJulianDate, second);
}

// Returns false when the text fits no known form. The Julian date branch returns before
// secondOfMinute is written, so a caller must look at isJulianDate before using it.
bool parseCalendarSeconds(std::string_view input, double& formal, bool& isJulianDate, double& secondOfMinute) {
    std::string text = upper(trim(input));
    isJulianDate = false;
    if (text.rfind("JD", 0) == 0) {
        bool ok = false;
        const double jd = parseNumber(trim(text.substr(2)), ok);
        if (!ok) return false;
        isJulianDate = true;
        formal = (jd - julianDateJ2000) * 86400.0;
        return true;
    }
    // Time of day: the part from the number before the first ':'.
    int hour = 0, minute = 0;
    double second = 0;
    const std::size_t colon = text.find(':');
    std::string datePart = text;
    if (colon != std::string::npos) {
        // Walks back over the hour digits to find where the date ends. In "2000-01-01T12:30" the
        // colon is at 13 and b stops at 11, leaving "2000-01-01T" as the date part.
        std::size_t b = colon;
        while (b > 0 && std::isdigit(static_cast<unsigned char>(text[b - 1]))) --b;
        datePart = text.substr(0, b);
        std::string timePart = text.substr(b);
        std::vector<std::string> fields;
        std::string cur;
        for (char c : timePart) {
            if (c == ':') {
                fields.push_back(cur);
                cur.clear();
            } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
                cur += c;
            } else if (c == ' ' || c == 'Z') {
                break;
            } else {
                return false;
            }
        }
        // The last field has no colon after it, so it is added here; "12:30:15.5" gives three
        // fields and "12:30" gives two, with the seconds left at zero.
        fields.push_back(cur);
        if (fields.size() < 2 || fields.size() > 3) return false;
        bool ok1 = false, ok2 = false, ok3 = true;
        const double h = parseNumber(fields[0], ok1);
        const double mi = parseNumber(fields[1], ok2);
        if (fields.size() == 3) second = parseNumber(fields[2], ok3);
        if (!ok1 || !ok2 || !ok3 || h != std::floor(h) || mi != std::floor(mi)) return false;
        // Seconds may reach just below 61 so that a time within a leap second, such as 23:59:60.5,
        // can be read.
        if (h < 0 || h > 23 || mi < 0 || mi > 59 || second < 0 || second >= 61) return false;
        hour = static_cast<int>(h);
        minute = static_cast<int>(mi);
    }
    secondOfMinute = second;
    while (!datePart.empty() && (datePart.back() == 'T' || datePart.back() == ' ' || datePart.back() == '/' ||
                                 datePart.back() == ','))
        datePart.pop_back();
    std::vector<Token> tokens;
    // A change between digits and letters also ends a token, so "15JAN2000" splits into the same
    // three tokens as "15 JAN 2000".
    for (std::size_t i = 0; i < datePart.size();) {
        const char c = datePart[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            while (j < datePart.size() && std::isdigit(static_cast<unsigned char>(datePart[j]))) ++j;
            tokens.push_back({datePart.substr(i, j - i), true});
            i = j;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            while (j < datePart.size() && std::isalpha(static_cast<unsigned char>(datePart[j]))) ++j;
            tokens.push_back({datePart.substr(i, j - i), false});
            i = j;
        } else if (c == '-' || c == '/' || c == ' ' || c == ',' || c == '.') {
            ++i;
        } else {
            return false;
        }
    }
    // A single 'T' between an ISO date and its time has already been cut off;
    // drop system labels.
    while (!tokens.empty() && !tokens.back().number &&
           (tokens.back().text == "UTC" || tokens.back().text == "Z" || tokens.back().text == "T"))
        tokens.pop_back();
    long long year = 0;
    int month = 0, day = 0;
    // std::stoll throws when a number does not fit, so a run of more than 12 digits is replaced by
    // a 12-digit value. As the year of a three-part date, that value then fails the range check
    // further down.
    auto num = [](const Token& t) { return std::stoll(t.text.size() > 12 ? std::string("999999999999") : t.text); };
    int monthToken = -1;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (!tokens[i].number) {
            // One word at most is accepted in the date, and it has to be the month name.
            if (monthToken >= 0) return false;
            monthToken = static_cast<int>(i);
        }
    if (monthToken >= 0) {
        const std::string name = tokens[monthToken].text;
        if (name.size() < 3) return false;
        // Compares the first three letters, so "JANUARY" and "SEPT" match as well as the short
        // names.
        for (int m = 0; m < 12; ++m)
            if (name.rfind(monthNames[m], 0) == 0) month = m + 1;
        if (month == 0 || tokens.size() != 3) return false;
        std::vector<long long> n;
        std::vector<std::size_t> lengths;
        for (std::size_t i = 0; i < 3; ++i)
            if (static_cast<int>(i) != monthToken) {
                n.push_back(num(tokens[i]));
                lengths.push_back(tokens[i].text.size());
            }
        if (monthToken == 1) {
            // YYYY MON DD or DD MON YYYY
            if (lengths[0] >= 3 || n[0] > 31) {
                year = n[0];
                day = static_cast<int>(n[1]);
            } else {
                day = static_cast<int>(n[0]);
                year = n[1];
            }
        } else if (monthToken == 0) {
            day = static_cast<int>(n[0]);
            year = n[1];
        } else {
            year = n[0];
            day = static_cast<int>(n[1]);
        }
    } else if (tokens.size() == 3) {
        // The same test for all-numeric dates, but a small first number means month, day, year:
        // "1/15/2000" is 15 January.
        if (tokens[0].text.size() >= 3 || num(tokens[0]) > 31) {
            year = num(tokens[0]);
            month = static_cast<int>(num(tokens[1]));
            day = static_cast<int>(num(tokens[2]));
        } else {
            month = static_cast<int>(num(tokens[0]));
            day = static_cast<int>(num(tokens[1]));
            year = num(tokens[2]);
        }
    } else if (tokens.size() == 2 && tokens[1].text.size() == 3) {
        // Two numbers, the second of exactly three digits, are a year and a day of the year
        // counted from 1. "2000-060" is 59 days after 1 January, which is 29 February.
        year = num(tokens[0]);
        const long long doy = num(tokens[1]);
        if (doy < 1 || doy > (leapYear(year) ? 366 : 365)) return false;
        formal = static_cast<double>(dayNumber(year, 1, 1) + doy - 1) * 86400.0 - 43200.0 + hour * 3600.0 +
                 minute * 60.0 + second;
        return true;
    } else {
        return false;
    }
    // The month is tested before the day because daysInMonth indexes its array with it.
    if (year < -100000 || year > 100000 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return false;
    formal = formalSeconds(year, month, day, hour, minute, second);
    return true;
}

// The angle m grows linearly with tt and is adjusted by eb * sin(m) before the outer sine, so the
// result never exceeds k in size.
double tdbMinusTt(double tt) {
    const LeapTable t = leapTable();
    const double m = t.m0 + t.m1 * tt;
    return t.k * std::sin(m + t.eb * std::sin(m));
}

double ttToEt(double tt) { return tt + tdbMinusTt(tt); }

// The correction depends on the tt being sought, so the equation is solved by repeated
// substitution starting from et. A pass multiplies the remaining error by roughly k * m1, which is
// why a few passes are enough when that product is small.
double etToTt(double et) {
    double tt = et;
    for (int i = 0; i < 4; ++i) tt = et - tdbMinusTt(tt);
    return tt;
}

double utcToEt(std::string_view text) {
    std::string t = upper(trim(text));
    // A trailing system label changes what the numbers mean.
    std::string system = "UTC";
    for (const char* label : {"TDB", "TDT", "UTC"}) {
        const std::string l(label);
        // The text must be longer than the label so that there is a character before it to
        // inspect; that character must not be a letter, or the label would be the tail of a longer
        // word.
        if (t.size() > l.size() && t.compare(t.size() - l.size(), l.size(), l) == 0 &&
            !std::isalpha(static_cast<unsigned char>(t[t.size() - l.size() - 1]))) {
            system = l;
            t = trim(t.substr(0, t.size() - l.size()));
            break;
        }
    }
    double formal = 0, secondOfMinute = 0;
    bool jd = false;
    if (t.empty() || !parseCalendarSeconds(t, formal, jd, secondOfMinute)) badTime(text, "it is not a recognised calendar, day-of-year or Julian date form");
    // Formal seconds of a TDB text already are ephemeris time, so this path needs no leap-seconds
    // table. A TDT text lacks just the periodic term, though ttToEt reads that term's constants
    // from the table.
    if (system == "TDB") return formal;
    if (system == "TDT") return ttToEt(formal);
    const LeapTable table = leapTable();
    // The offset of the minute the time lies in: a leap second (second 60)
    // still belongs to the old offset.
    const double minuteStart = jd ? formal : formal - secondOfMinute;
    const double tai = formal + deltaAt(table, minuteStart);
    return ttToEt(tai + table.deltaTA);
}

namespace {

// UTC of an ephemeris time: days since 2000-01-01 and seconds into that day
// (up to 86401 within a leap second).
void utcParts(double et, long long& day, double& seconds, double& formal) {
    const LeapTable t = leapTable();
    const double tai = etToTt(et) - t.deltaTA;
    long long index = -1;
    for (std::size_t i = 0; i < t.epochs.size(); ++i)
        if (t.epochs[i] + t.values[i] <= tai) index = static_cast<long long>(i);
    const double offset = index < 0 ? t.values.front() : t.values[index];
    formal = tai - offset;
    const std::size_t next = static_cast<std::size_t>(index + 1);
    // With offsets 36 and then 37 from epoch E, a TAI of E + 36.5 comes before E + 37 and keeps
    // offset 36. formal is then E + 0.5, already past the next epoch, and seconds becomes 86400.5
    // of the day that is ending.
    if (index >= 0 && next < t.epochs.size() && formal >= t.epochs[next]) {
        // Inside a leap second: the last second of the previous day.
        day = static_cast<long long>(std::floor((t.epochs[next] - 1.0 + 43200.0) / 86400.0));
        seconds = 86400.0 + (formal - t.epochs[next]);
        return;
    }
    // Formal zero is noon, so half a day is added to make the day number change at midnight. Using
    // floor rather than truncation keeps days before 2000 correct.
    day = static_cast<long long>(std::floor((formal + 43200.0) / 86400.0));
    seconds = formal + 43200.0 - static_cast<double>(day) * 86400.0;
}

// Leading zeros up to `width` characters, after the sign as printf's "%0*f".
std::string zeroPadded(std::string text, int width) {
    const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    // Text already at least this wide is returned unchanged; "5.250" with width 6 becomes
    // "05.250".
    if (static_cast<int>(text.size()) < width) text.insert(sign, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

// True when an offset larger than the one before it starts at the following midnight. The first
// entry is skipped because it has no predecessor to compare with.
bool dayHasLeapSecond(long long day) {
    const LeapTable t = leapTable();
    for (std::size_t i = 1; i < t.epochs.size(); ++i)
        if (t.values[i] > t.values[i - 1] &&
            static_cast<long long>(std::floor((t.epochs[i] + 43200.0) / 86400.0)) == day + 1)
            return true;
    return false;
}

} // namespace
} // namespace detail

using namespace detail;

double j2000() { return julianDateJ2000; }
double spd() { return secondsPerDay; }

double utc2et(std::string_view utc) { return entry(0.0, [&] { return utcToEt(utc); }); }

std::string et2utc(double et, std::string_view format, int prec) {
    return entry(std::string(), [&] {
        const std::string f = upper(trim(format));
        // Checked before the day number is cast to an integer, since casting NaN, infinity or an
        // out-of-range double is undefined.
        if (!std::isfinite(et) || std::fabs(et) > 1e15)
            fail("SPICE(INVALIDEPOCH)", "The epoch lies outside the range of calendar dates this reader writes.");
        const int p = std::max(0, std::min(prec, 14));
        long long day = 0;
        double seconds = 0, formal = 0;
        utcParts(et, day, seconds, formal);
        char buffer[128];
        if (f == "J") {
            const double jd = julianDateJ2000 + formal / 86400.0;
            return "JD " + fixedText(jd, p);
        }
        if (f != "C" && f != "D" && f != "ISOC" && f != "ISOD")
            fail("SPICE(INVALIDTIMEFORMAT)", "The output time format '" + std::string(format) + "' is not recognised.");
        const double scaleFactor = std::pow(10.0, p);
        // Rounding comes before the split into fields so that a carry reaches the minute, hour and
        // day. With p = 3, 86399.9996 becomes 86400.000: the next day at 00:00:00.000 normally,
        // but 23:59:60.000 on a day with a leap second.
        double rounded = std::round(seconds * scaleFactor) / scaleFactor;
        const double dayLength = dayHasLeapSecond(day) ? 86401.0 : 86400.0;
        if (rounded >= dayLength) {
            rounded -= dayLength;
            ++day;
        }
        long long y;
        int m, d;
        civilFromDays(day, y, m, d);
        // The limits of 23 and 59 keep a leap second in the last minute. 86400.5 gives hour 23 and
        // rest 3600.5, then minute 59 and 60.5 seconds, instead of hour 24.
        int hour = static_cast<int>(std::min(23.0, std::floor(rounded / 3600.0)));
        double rest = rounded - hour * 3600.0;
        int minute = static_cast<int>(std::min(59.0, std::floor(rest / 60.0)));
        double sec = rest - minute * 60.0;
        // Seconds "SS" or "SS.fff": two integer digits, the fraction locale-free.
        char whole[16];
        // Subtracting hours and minutes can leave a value slightly below a whole second, so it is
        // rounded to the nearest integer; truncation would print one second too few.
        std::snprintf(whole, sizeof whole, "%02d", static_cast<int>(std::llround(sec)));
        // The width p + 3 covers two integer digits, the decimal point and p decimals.
        const std::string secondsText = p == 0 ? std::string(whole) : zeroPadded(fixedText(sec, p), p + 3);
        const char* secText = secondsText.c_str();
        // Uses the day and year after any carry, so a time rounded up past midnight on 31 December
        // gives day 1 of the new year.
        const long long doy = day - dayNumber(y, 1, 1) + 1;
        if (f == "C")
            std::snprintf(buffer, sizeof buffer, "%lld %s %02d %02d:%02d:%s", y, monthNames[m - 1], d, hour, minute, secText);
        else if (f == "D")
            std::snprintf(buffer, sizeof buffer, "%lld-%03lld // %02d:%02d:%s", y, doy, hour, minute, secText);
        else if (f == "ISOC")
            std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02dT%02d:%02d:%s", y, m, d, hour, minute, secText);
        else
            std::snprintf(buffer, sizeof buffer, "%04lld-%03lldT%02d:%02d:%s", y, doy, hour, minute, secText);
        return std::string(buffer);
    });
}

} // namespace SpiceToolkit
