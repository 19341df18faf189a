/*
 * Checks the PacketHandler time functions against dates fixed in advance, then the tables that
 * describe each instrument. Date texts are formatted in four styles and several zones, and the
 * long day-of-year text is also parsed back. Clock readings become dates and run times from a
 * start, a launch and an epoch, any of which may be unset. The cases sit in tables that loops walk
 * through, with a trace naming the row so that a failure can be placed. The formatter also turns
 * computed dates into text for comparison, so a formatter fault shows up in the instrument time
 * test too.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "PacketHandler/time/InstrumentDateFormatter.hpp"
#include "PacketHandler/time/InstrumentIdentity.hpp"
#include "PacketHandler/time/InstrumentTime.hpp"
#include "PacketHandler/time/InstrumentTimezone.hpp"
#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "Shardmill/tavo/TavoPacketType.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace PacketHandler;
using Shardmill::InstrumentType;
using Support::Date;

namespace {

Date unix(double seconds) { return Date::fromTimeIntervalSince1970(seconds); }

// Texts of Python's datetime and zoneinfo for the same instants and zones.
struct FormatCase {
    // Seconds since 1970, negative for earlier dates. An unset zone stands for the formatter's
    // default, which is UTC.
    double unixTime;
    std::optional<std::string> zone;
    std::string doyShort, dayMonthShort, doyLong, dayMonthLong;
};
// The February and July instants bring out summer time: Denver shows 12:00 UTC as 05:00 in winter
// (7 hours behind) but 23:30 UTC as 17:30 in summer (6 behind). MET is 2 hours ahead in July, so
// 23:30 on day 197 becomes 01:30 on day 198. Milliseconds are cut, not rounded: .9995 gives .999.
// Before 1970 the fraction still counts forwards, so -999999999.3 is the second -1000000000 plus
// .700.
const FormatCase formatCases[] = {
    {1706788800.25, std::nullopt, "2024-032/12:00:00", "2024-02-01T12:00:00", "2024-032/12:00:00.250", "2024-02-01T12:00:00.250"},
    {1721086205.5, "UTC", "2024-197/23:30:05", "2024-07-15T23:30:05", "2024-197/23:30:05.500", "2024-07-15T23:30:05.500"},
    {1706788800.25, "America/Denver", "2024-032/05:00:00", "2024-02-01T05:00:00", "2024-032/05:00:00.250", "2024-02-01T05:00:00.250"},
    {1721086205.5, "America/Denver", "2024-197/17:30:05", "2024-07-15T17:30:05", "2024-197/17:30:05.500", "2024-07-15T17:30:05.500"},
    {1706788800.25, "MET", "2024-032/13:00:00", "2024-02-01T13:00:00", "2024-032/13:00:00.250", "2024-02-01T13:00:00.250"},
    {1721086205.5, "MET", "2024-198/01:30:05", "2024-07-16T01:30:05", "2024-198/01:30:05.500", "2024-07-16T01:30:05.500"},
    // Instants that a double holds just below their millisecond, and before 1970.
    {170000000.3, "America/Denver", "1975-142/08:13:20", "1975-05-22T08:13:20", "1975-142/08:13:20.300", "1975-05-22T08:13:20.300"},
    {646000000.125, "MET", "1990-172/22:26:40", "1990-06-21T22:26:40", "1990-172/22:26:40.125", "1990-06-21T22:26:40.125"},
    {1706788800.9995, "UTC", "2024-032/12:00:00", "2024-02-01T12:00:00", "2024-032/12:00:00.999", "2024-02-01T12:00:00.999"},
    {-999999999.3, std::nullopt, "1938-114/22:13:20", "1938-04-24T22:13:20", "1938-114/22:13:20.700", "1938-04-24T22:13:20.700"},
};

} // namespace

TEST(InstrumentDateFormatter, FormatsAsPythonDoesInEachZone) {
    for (const auto& c : formatCases) {
        SCOPED_TRACE(c.zone.value_or("default"));
        const auto date = unix(c.unixTime);
        EXPECT_EQ(makeDateFormatter(DateFormat::doyShort, c.zone).string(date), c.doyShort);
        EXPECT_EQ(makeDateFormatter(DateFormat::dayMonthShort, c.zone).string(date), c.dayMonthShort);
        EXPECT_EQ(makeDateFormatter(DateFormat::doyLong, c.zone).string(date), c.doyLong);
        EXPECT_EQ(makeDateFormatter(DateFormat::dayMonthLong, c.zone).string(date), c.dayMonthLong);
        // The long text is the one parsed back because it keeps the milliseconds. What lies below
        // them is lost: the .9995 case returns as .999, half a millisecond early, hence the
        // tolerance of 0.001 s. Formatting the parsed date again must still give the identical
        // text.
        const auto parsed = makeDateFormatter(DateFormat::doyLong, c.zone).date(c.doyLong);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(makeDateFormatter(DateFormat::doyLong, c.zone).string(*parsed), c.doyLong);
        EXPECT_NEAR(parsed->timeIntervalSince1970(), c.unixTime, 0.001);
    }
    EXPECT_EQ(makeDateFormatter(DateFormat::doyLong).timeZone(), "UTC");
    // This text has a space where the format has a slash and lacks the seconds, so parsing yields
    // no date.
    EXPECT_FALSE(makeDateFormatter(DateFormat::doyLong).date("2024-032 12:00"));
}

TEST(InstrumentTimezone, ResolvesThroughItsAbbreviation) {
    EXPECT_EQ(timeZone(InstrumentTimezone::utc), "UTC");
    EXPECT_EQ(timeZone(InstrumentTimezone::mt), "America/Denver");
    EXPECT_EQ(timeZone(InstrumentTimezone::met), "MET");
    EXPECT_EQ(name(InstrumentTimezone::mt), "MT");
    // The abbreviation differs from the name, MDT against MT, and an unknown abbreviation such as
    // XYZ resolves to no zone.
    EXPECT_EQ(abbreviation(InstrumentTimezone::mt), "MDT");
    EXPECT_FALSE(timeZoneIdentifier("XYZ"));
    EXPECT_TRUE(convertsInstrumentTime(InstrumentTimezone::utc));
    // MT resolves to a zone for display, yet instrument time is not converted in it. The
    // instrument time test relies on this when it expects no result for MT.
    EXPECT_FALSE(convertsInstrumentTime(InstrumentTimezone::mt));
    EXPECT_TRUE(convertsInstrumentTime(InstrumentTimezone::met));
    // The zone is stored as an integer, so these numbers must stay stable for saved data to be
    // read. A number outside the set, here 3, throws instead of falling back to a default.
    EXPECT_EQ(Support::JSONEncoder().encode(InstrumentTimezone::met), "2");
    EXPECT_EQ(Support::JSONDecoder().decode<InstrumentTimezone>("1"), InstrumentTimezone::mt);
    EXPECT_THROW(Support::JSONDecoder().decode<InstrumentTimezone>("3"), Support::DecodingError);
}

TEST(InstrumentTime, DatesAndRunTimesFollowTheTimeSetUp) {
    // Epoch 2010-01-01, start 2024-02-01T12:00:00Z, launch at clock 1000 s;
    // expected dates from Python's datetime.
    const auto epoch = unix(1262304000), start = unix(1706788800);
    const double launch = 1000;
    // Turns a missing date into the word none, so that both outcomes compare as text, given in
    // UTC.
    const auto iso = [](std::optional<Date> date) {
        return date ? makeDateFormatter(DateFormat::dayMonthLong).string(*date) : std::string("none");
    };
    struct Case {
        std::string name;
        double t;
        std::optional<Date> start;
        std::optional<double> launch;
        std::optional<Date> epoch;
        std::string date;
        std::optional<double> runTime;
    };
    // Up to and including launch, the date is the start plus the clock's distance from launch:
    // 400.25 is 599.75 s before 1000, giving 11:50:00.250. After launch it is the epoch plus the
    // clock, so 1001 gives 00:16:41 on the epoch's day. The run time is the clock itself before
    // launch, and from launch on it is clock - (start - epoch) + launch, where start - epoch is
    // 444484800 s. At exactly 1000 the date thus follows the first rule and the run time the
    // second. Without a start or launch the date falls back to the epoch and there is no run time.
    const Case cases[] = {
        {"no epoch", 400, start, launch, std::nullopt, "none", std::nullopt},
        {"no start", 5000.5, std::nullopt, launch, epoch, "2010-01-01T01:23:20.500", std::nullopt},
        {"no launch", 5000.5, start, std::nullopt, epoch, "2010-01-01T01:23:20.500", std::nullopt},
        {"at launch", 1000, start, launch, epoch, "2024-02-01T12:00:00.000", 1000 - 444484800.0 + 1000},
        {"before launch", 400.25, start, launch, epoch, "2024-02-01T11:50:00.250", 400.25},
        {"after launch", 1001, start, launch, epoch, "2010-01-01T00:16:41.000", 1001 - 444484800.0 + 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(iso(instrumentDate(c.t, c.start, c.launch, c.epoch)), c.date);
        EXPECT_EQ(iso(instrumentDate(c.t, c.start, c.launch, c.epoch, InstrumentTimezone::utc)), c.date);
        EXPECT_EQ(iso(instrumentDate(c.t, c.start, c.launch, c.epoch, InstrumentTimezone::met)), c.date);
        EXPECT_FALSE(instrumentDate(c.t, c.start, c.launch, c.epoch, InstrumentTimezone::mt));
        // The comparison is exact, with no tolerance. That works because the expected values are
        // whole numbers or end in .25, which a double holds exactly.
        EXPECT_EQ(instrumentRunTime(c.t, c.start, c.launch, c.epoch), c.runTime);
        EXPECT_FALSE(instrumentRunTime(c.t, c.start, c.launch, c.epoch, InstrumentTimezone::mt));
    }
    // The epoch date is the plain sum of both values, 1262304000 + 10, and is absent if either is
    // missing or the zone is MT.
    EXPECT_EQ(epochDate(10.0, epoch), unix(1262304010));
    EXPECT_FALSE(epochDate(std::nullopt, epoch));
    EXPECT_FALSE(epochDate(10.0, std::nullopt));
    EXPECT_FALSE(epochDate(10.0, epoch, InstrumentTimezone::mt));
}

TEST(InstrumentIdentity, BuiltInIdentifiersAndFirstPacketTypes) {
    EXPECT_EQ(defaultInstrumentUUID(InstrumentType::tavo), Instruments::BuiltInIdentifier::tavo());
    EXPECT_EQ(defaultInstrumentUUID(InstrumentType::qor), Instruments::BuiltInIdentifier::qor());
    EXPECT_EQ(defaultInstrumentUUID(InstrumentType::ruma), Instruments::BuiltInIdentifier::ruma());
    // An instrument type may have no built-in identifier, so callers must handle the empty result.
    EXPECT_FALSE(defaultInstrumentUUID(InstrumentType::hek));
    EXPECT_FALSE(defaultInstrumentUUID(InstrumentType::unknown));

    const auto tavo = firstPacketTypes(InstrumentType::tavo);
    // Stops the test on a wrong size, since the lines below index elements 0 and 6.
    ASSERT_EQ(tavo.size(), 7u);
    EXPECT_EQ(tavo[0].as<Shardmill::TavoPacketType>(), Shardmill::TavoPacketType::hw);
    EXPECT_EQ(tavo[6].as<Shardmill::TavoPacketType>(), Shardmill::TavoPacketType::sciCatalog);
    EXPECT_EQ(firstPacketTypes(InstrumentType::ruma).size(), 5u);
    // Qor has a built-in identifier but no first packet types, so the one does not imply the
    // other.
    for (auto none : {InstrumentType::qor, InstrumentType::hek, InstrumentType::unknown})
        EXPECT_TRUE(firstPacketTypes(none).empty());
    EXPECT_EQ(aidLabel(InstrumentType::ruma), "AID");
    EXPECT_FALSE(aidLabel(InstrumentType::qor));
    // The comparison covers the order as well as the members, so reordering the list breaks this.
    EXPECT_EQ(packetInstruments(),
              (std::vector<InstrumentType>{InstrumentType::qor, InstrumentType::tavo, InstrumentType::ruma}));
}
