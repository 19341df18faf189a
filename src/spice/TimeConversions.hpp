#pragma once
// Conversions between the time forms of events and geometry: dates, calendar
// fields, UTC Julian days, UTC texts, ephemeris time (TDB seconds past J2000),
// TDB Julian dates and spacecraft-clock values. The calendar functions need no
// kernels; the others go through the toolkit and throw SpiceError.

#include <array>
#include <cstdint>
#include <string>

#include "Support/core/values/Date.hpp"
#include "spice/SpiceObject.hpp"

namespace Spice {

struct CalendarComponents {
    std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, nanosecond = 0;
};

// Calendar arithmetic (Gregorian, UTC). jd2components and jd2date throw
// SpiceError (timeConversionError) for a Julian day that is not finite or whose
// day number does not fit 64 bits; dayOfYear and dayAndMonth reject values
// outside the year the same way.
CalendarComponents jd2components(double jd);
double components2jd(std::int64_t day, std::int64_t month, std::int64_t year, std::int64_t hour, std::int64_t minute,
                     std::int64_t second, std::int64_t nanosecond);
Support::Date jd2date(double jd);
// The date of calendar fields, built from the fields themselves (a Julian day
// in a double resolves only some 40 microseconds).
Support::Date components2date(std::int64_t day, std::int64_t month, std::int64_t year, std::int64_t hour,
                              std::int64_t minute, std::int64_t second, std::int64_t nanosecond);
std::optional<double> date2jd(Support::Date date);
std::int64_t dayOfYear(std::int64_t day, std::int64_t month, std::int64_t year);
bool isLeapYear(std::int64_t year);
std::pair<std::int64_t, std::int64_t> dayAndMonth(std::int64_t dayOfYear, std::int64_t year);

// Through the toolkit (UTC text to ephemeris time is the wrapper Spice::utc2et).
double jd2et(double jd);
double et2jd(double et);
std::string et2utc(double et);
std::string jd2utc(double jd);
double utc2jd(const std::string& utc);
Support::Date utc2date(const std::string& utc);
Support::Date et2date(double et);
double et2tdbJulianDate(double et);
double tdbJulianDate2et(double jd);
Support::Date tdbJulianDate2date(double jd);
std::optional<double> date2tdbJulianDate(Support::Date date);
Support::Date date2tdbDate(Support::Date date);

// Spacecraft clocks: the clock value is one number derived from the toolkit's
// clock text (seconds + ticks × 1.526e-05, or the Qor host's decimal reading).
constexpr double sclkTickLength = 1.526e-05;
double et2sclk(double et, SpiceObject sc);
double sclk2et(double sclk, std::int64_t partition, bool stripSubseconds, SpiceObject sc);
double sclk2et(std::int64_t seconds, std::int64_t ticks, std::int64_t partition, SpiceObject sc);
double jd2sclk(double jd, SpiceObject sc);
double jd2sclk(double jd, SpiceObject sc, double& et);
double sclk2jd(double sclk, SpiceObject sc);
double sclk2jd(double sclk, SpiceObject sc, double& et);
std::pair<std::int64_t, std::int64_t> splitSclk(double value, double tickLength);
// The clock text the toolkit is given for a clock value.
std::string sclkText(double sclk, std::int64_t partition, bool stripSubseconds, SpiceObject sc);

} // namespace Spice
