/*
 * Checks dates against known Unix times, in both directions: seconds to ISO 8601 text and text
 * back to the same date. The parser must also refuse malformed text and days that don't exist.
 */
#include <gtest/gtest.h>

#include "Support/core/values/Date.hpp"

using Support::Date;

TEST(Date, ReferenceDateIsUnixTime978307200) {
    EXPECT_EQ(Date().timeIntervalSince1970(), 978307200.0);
    EXPECT_EQ(Date::fromTimeIntervalSince1970(0).timeIntervalSinceReferenceDate(), -978307200.0);
}

TEST(Date, ISO8601TextRoundTrips) {
    struct Case {
        double since1970;
        const char* text;
    };
    // -1 lies just before the epoch, so its day must be rounded down to 31 December 1969 and not
    // towards zero.
    const Case cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {978307200, "2001-01-01T00:00:00Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {-1, "1969-12-31T23:59:59Z"},
        {4102444799, "2099-12-31T23:59:59Z"},
        {-62135596800, "0001-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) {
        const Date date = Date::fromTimeIntervalSince1970(c.since1970);
        EXPECT_EQ(date.iso8601String(), c.text);
        EXPECT_EQ(Date::parseISO8601(c.text), date) << c.text;
    }
    EXPECT_EQ(Date::fromTimeIntervalSince1970(0.25).iso8601String(true), "1970-01-01T00:00:00.250Z");
    // The offset is subtracted to reach UTC: 01:00:00.5 at +01:00 is 0.5 s. Below, midnight at
    // -0130 is 90 minutes later in UTC, 5400 s, and the offset needs no colon.
    EXPECT_EQ(Date::parseISO8601("1970-01-01T01:00:00.5+01:00"), Date::fromTimeIntervalSince1970(0.5));
    EXPECT_EQ(Date::parseISO8601("1970-01-01T00:00:00-0130"), Date::fromTimeIntervalSince1970(5400));
    // One fault per text, such as a letter O in the year. 2100 is no leap year, unlike 2000, which
    // is divisible by 400.
    for (const char* bad : {"", "1970-01-01", "1970-01-01T00:00:00", "1970-13-01T00:00:00Z", "1970-01-01T00:00:00Zx",
                            "1970-01-01T00:00:00.Z", "197O-01-01T00:00:00Z", "2020-02-30T00:00:00Z",
                            "2021-02-29T00:00:00Z", "2100-02-29T00:00:00Z", "2020-04-31T00:00:00Z"})
        EXPECT_FALSE(Date::parseISO8601(bad)) << bad;
    // The last day of each month, leap days included, is a date.
    EXPECT_EQ(Date::parseISO8601("2020-02-29T00:00:00Z"), Date::fromTimeIntervalSince1970(1582934400));
    EXPECT_EQ(Date::parseISO8601("2000-02-29T00:00:00Z"), Date::fromTimeIntervalSince1970(951782400));
    EXPECT_EQ(Date::parseISO8601("2020-12-31T00:00:00Z"), Date::fromTimeIntervalSince1970(1609372800));
}
