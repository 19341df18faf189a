// Accounts, routes, filters, URLs, Julian days and HTTP status values.

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/core/errors/Logging.hpp"
#include "TestDefaults.hpp"
#include "remote-client/query/AccountData.hpp"
#include "remote-client/query/HTTPResponseStatus.hpp"
#include "remote-client/query/HaldenQueryError.hpp"
#include "remote-client/query/HaldenQueryFilter.hpp"
#include "remote-client/query/HaldenRequestBuilder.hpp"
#include "remote-client/query/QueryRoute.hpp"
#include "TestLog/LogCapture.hpp"

using namespace HaldenQuery;
using Case = HaldenQueryError::Case;

namespace {
// A fixed id, so that encoded JSON can be compared as a whole string and two accounts can be given
// the same identity.
const Support::UUID accountID = *Support::UUID::parse("0F2B7C4E-1A2B-4C3D-8E9F-001122334455");

// Returns the HaldenQueryError that `f` throws, or nothing if it returns normally. Exceptions of
// other types pass through and fail the test, so a wrong type cannot be mistaken for the expected
// error.
template <typename F> std::optional<HaldenQueryError> failure(F&& f) {
    try {
        f();
    } catch (const HaldenQueryError& e) {
        return e;
    }
    return std::nullopt;
}
} // namespace

TEST(AccountData, KeyedFormAndIdentity) {
    const auto account = AccountData::make(accountID, "ada", "halden.example.org", 9000);
    Support::JSONEncoder encoder;
    // Pins the key order and shows that the database type is not written.
    EXPECT_EQ(encoder.encode(account),
              R"({"id":"0F2B7C4E-1A2B-4C3D-8E9F-001122334455","user":"ada","host":"halden.example.org","port":9000})");

    // Keys may come in any order and unknown ones are skipped. The missing port becomes 8080, and
    // the `databaseType` of 1, which is the number of `qorDB`, is not taken over: the account
    // stays with `haldenDB`.
    const auto decoded = Support::JSONDecoder().decode<std::shared_ptr<AccountData>>(std::string_view(
        R"({"host":"h","user":"u","id":"0F2B7C4E-1A2B-4C3D-8E9F-001122334455","databaseType":1,"extra":true})"));
    EXPECT_EQ(decoded->port(), 8080);
    EXPECT_EQ(decoded->databaseType(), HaldenQueryDatabase::haldenDB);
    EXPECT_THROW(Support::JSONDecoder().decode<std::shared_ptr<AccountData>>(std::string_view(R"({"id":"x","user":"u"})")),
                 Support::Error);

    // The port is no part of an account's identity: 9000 and 1 compare equal, while a different id
    // alone makes accounts differ.
    const auto samePortless = AccountData::make(accountID, "ada", "halden.example.org", 1);
    EXPECT_TRUE(*account == *samePortless);
    EXPECT_FALSE(*account == *AccountData::make(Support::UUID(), "ada", "halden.example.org", 9000));
    EXPECT_EQ(AccountData::make(accountID, "", "h", 1)->description(), "@h");
    const auto copy = account->copy();
    EXPECT_NE(copy.get(), account.get());
    EXPECT_TRUE(*copy == *account);
    // Checked on its own, because the comparison above would not notice a lost port.
    EXPECT_EQ(copy->port(), 9000);

    int changes = 0;
    std::string hostWhenTold;
    auto subscription = account->willChange().sink([&](const std::monostate&) {
        // Reads the account from inside the first notification. It still sees the old host, which
        // proves that listeners are told ahead of the write; one that needs the new value must
        // read it later.
        if (changes++ == 0)
            hostWhenTold = account->host();
    });
    account->setHost("other");
    account->setPort(1);
    account->setUser("bob");
    // One notification for each of the three setters.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(hostWhenTold, "halden.example.org"); // told before the write
    EXPECT_EQ(account->description(), "bob@other");
}

TEST(AccountData, DatabaseKinds) {
    // The kind is coded as a bare number, so renumbering the enum would change the meaning of
    // stored data. Unknown numbers such as 2 are refused.
    EXPECT_EQ(Support::JSONEncoder().encode(std::vector{HaldenQueryDatabase::qorDB}), "[1]");
    EXPECT_THROW(Support::JSONDecoder().decode<std::vector<HaldenQueryDatabase>>(std::string_view("[2]")),
                 Support::Error);
    EXPECT_EQ(description(HaldenQueryDatabase::haldenDB), "Halden DB");
    EXPECT_EQ(description(HaldenQueryDatabase::qorDB), "QOR DB");
    EXPECT_EQ(pathPrefix(HaldenQueryDatabase::qorDB), "/qor");
}

TEST(QueryRoute, PathsOfBothDatabases) {
    // Every route between token and getCounters is a record-database route of the same name.
    for (int i = int(QueryRoute::getInstrument); i <= int(QueryRoute::deletePacket); ++i) {
        const auto route = QueryRoute(i);
        const std::string p = path(route, HaldenQueryDatabase::haldenDB);
        EXPECT_EQ(p.rfind("/api/halden/", 0), 0u) << p;
        // The part after the last slash must be the route's own name:
        // "/api/halden/packets/getPacket" leaves "getPacket". The folder before it differs by
        // route and may be absent, as for `getStatistics`.
        EXPECT_EQ(p.substr(p.rfind('/') + 1), name(route));
    }
    EXPECT_EQ(path(QueryRoute::getPacket, HaldenQueryDatabase::haldenDB), "/api/halden/packets/getPacket");
    EXPECT_EQ(path(QueryRoute::getStatistics, HaldenQueryDatabase::haldenDB), "/api/halden/getStatistics");
    EXPECT_EQ(path(QueryRoute::getDataSets, HaldenQueryDatabase::haldenDB), "/api/halden/datasets/getDataSets");

    // The complete list for the second database; a route not named here must throw. `getEventIDs`
    // maps to "getIDs", so the path cannot be built from the route's name here.
    const std::map<QueryRoute, std::string> qor{
        {QueryRoute::token, "/api/user/token"},         {QueryRoute::getEventIDs, "/api/qor/getIDs"},
        {QueryRoute::getEvent, "/api/qor/getEvent"},     {QueryRoute::getEvents, "/api/qor/getEvents"},
        {QueryRoute::getStatuses, "/api/qor/getStatuses"}, {QueryRoute::getCounters, "/api/qor/getCounters"},
        {QueryRoute::getHKs, "/api/qor/getHKs"},
    };
    int served = 0;
    for (int i = 0; i < queryRouteCount; ++i) {
        const auto route = QueryRoute(i);
        SCOPED_TRACE(std::string(name(route)));
        if (auto it = qor.find(route); it != qor.end()) {
            EXPECT_EQ(path(route, HaldenQueryDatabase::qorDB), it->second);
            ++served;
        } else {
            // The error must name both the route and the database, so that a wrong pairing can be
            // found from the text alone.
            const auto error = failure([&] { path(route, HaldenQueryDatabase::qorDB); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->description(),
                      "Undefined server route: route " + std::string(name(route)) + " not defined for database qorDB");
        }
    }
    // Guards the table itself: an entry that the loop does not reach would otherwise go unchecked.
    EXPECT_EQ(served, 7);
    EXPECT_EQ(path(QueryRoute::token, HaldenQueryDatabase::haldenDB), "/api/user/token");
    // The reverse direction: two routes that belong to the other database, and `none`, which
    // belongs to neither.
    for (auto route : {QueryRoute::none, QueryRoute::getCounters, QueryRoute::getHKs}) {
        const auto error = failure([&] { path(route, HaldenQueryDatabase::haldenDB); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->payload(), "route " + std::string(name(route)) + " not defined for database HaldenDB");
    }
    EXPECT_NE(path(QueryRoute::getStatuses, HaldenQueryDatabase::haldenDB),
              path(QueryRoute::getStatuses, HaldenQueryDatabase::qorDB));

    // A value-initialized route is `none`, so `none` has to keep the value zero.
    QueryRoute route{};
    EXPECT_EQ(route, QueryRoute::none);
    makeTokenRoute(route);
    EXPECT_TRUE(isTokenRoute(route));
    EXPECT_TRUE(takesNoParameters(QueryRoute::getStatistics));
    EXPECT_FALSE(takesNoParameters(QueryRoute::getStatuses));
    EXPECT_EQ(name(QueryRoute::getHKs), "getHKs");
}

TEST(QueryRoute, RequestableRecords) {
    using namespace HaldenModels;
    // These checks run while compiling, so a wrong route breaks the build and not the test run. A
    // leading `!` means that the record has no such route, and code using it has to handle the
    // empty optional.
    static_assert(HaldenRequestable<HaldenStatusDTO>::qorStatusRoute == QueryRoute::getStatuses);
    static_assert(!HaldenRequestable<HaldenSnapshotDTO>::qorStatusRoute);
    static_assert(HaldenRequestable<HaldenSnapshotDTO>::qorRoute == QueryRoute::getCounters);
    // Data sets and events share one count route.
    static_assert(HaldenRequestable<HaldenDataSetDTO>::countRoute == QueryRoute::getNumberOfMatches);
    static_assert(HaldenRequestable<HaldenEventDTO>::countRoute == QueryRoute::getNumberOfMatches);
    static_assert(HaldenRequestable<HaldenTargetDTO>::listRoute == QueryRoute::getTargets);
    static_assert(!HaldenRequestable<HaldenPacketDTO>::listRoute);
    static_assert(HaldenRequestable<HaldenPacketDTO>::insertManyRoute == QueryRoute::insertPackets);
    static_assert(HaldenRequestable<HaldenPacketDTO>::table == HaldenQueryTable::packet);
    static_assert(HaldenRequestable<HaldenLineTypeDTO>::table == HaldenQueryTable::lineType);
    static_assert(!HaldenRequestable<HaldenMaterialDTO>::queryRoute);
    SUCCEED();
}

TEST(HaldenQueryFilter, TextFormsAndJSON) {
    using Op = HaldenQueryOperator;
    using T = HaldenQueryTable;
    const auto a = HaldenQueryConstraint::make(T::dataSet, "campaign", Op::equal, std::string("X"));
    EXPECT_EQ(a.description(), "dataSet:campaign = X");
    // Joined by "or" and nested below, to show that each level keeps its own relation.
    HaldenQueryFilter inner{HaldenQueryRelation::or_,
                            {HaldenQueryConstraint::make(T::event, "c", Op::subset, std::string("1")),
                             HaldenQueryConstraint::make(T::event, "d", Op::contains, std::string("2"))},
                            {}};
    HaldenQueryFilter filter{HaldenQueryRelation::and_,
                             {a, HaldenQueryConstraint::make(T::packet, "apid", Op::greaterThanOrEqual, int64_t(7))},
                             {inner}};
    // Each filter puts its constraints in one pair of parentheses, joined by its relation, and the
    // sub-filters follow without a sign between them. The outer "and" is therefore visible between
    // its two constraints but not before the inner group.
    EXPECT_EQ(filter.description(), "(dataSet:campaign = X & packet:apid \u2265 7)(event:c ~ 1 | event:d \u2282 2)");
    EXPECT_EQ(HaldenQueryFilter{}.description(), "");
    EXPECT_EQ(HaldenQueryFilter{}.jsonString(), R"({"relation":0,"constraints":[],"subFilters":[]})");
    // A filter without constraints of its own adds no empty parentheses; its sub-filters stand
    // alone.
    EXPECT_EQ((HaldenQueryFilter{HaldenQueryRelation::and_, {}, {inner, inner}}.description()),
              "(event:c ~ 1 | event:d \u2282 2)(event:c ~ 1 | event:d \u2282 2)");
    // Nothing is lost on the way through JSON, the nested filter included. The number 7 survives
    // because values are held as text.
    EXPECT_EQ(HaldenQueryFilter::fromJSON(filter.jsonString()), filter);

    // There are nine operators, numbered from 0 to 8, so 9 is the first number outside the range.
    EXPECT_THROW(HaldenQueryFilter::fromJSON(
                     R"({"relation":0,"constraints":[{"table":2,"field":"f","operator":9,"value":""}],"subFilters":[]})"),
                 Support::Error);
    // The operator is in range here, which leaves the table number 15 as the reason for the
    // refusal.
    EXPECT_THROW(HaldenQueryFilter::fromJSON(
                     R"({"relation":0,"constraints":[{"table":15,"field":"f","operator":0,"value":""}],"subFilters":[]})"),
                 Support::Error);
    // A missing list is an error; it is not read as an empty one.
    EXPECT_THROW(HaldenQueryFilter::fromJSON(R"({"relation":0,"constraints":[]})"), Support::Error);

    EXPECT_EQ(HaldenQueryConstraint::make(T::event, "f", Op::equal, std::vector<int64_t>{1, 2, 3}).value, "1, 2, 3");
    EXPECT_EQ(HaldenQueryConstraint::make(T::event, "f", Op::equal, std::vector<int64_t>{}).value, "");
    // Doubles get their shortest exact form, yet whole numbers keep a fraction: 1.0 stays "1.0"
    // and does not become "1".
    EXPECT_EQ(HaldenQueryConstraint::make(T::event, "f", Op::equal, std::vector<double>{0.25, 1.0, 0.1}).value,
              "0.25, 1.0, 0.1");
    EXPECT_EQ(HaldenQueryConstraint::make(T::event, "f", Op::equal, std::vector<Support::UUID>{accountID}).value,
              "0F2B7C4E-1A2B-4C3D-8E9F-001122334455");
    EXPECT_EQ(operatorSymbols(), (std::vector<std::string_view>{"=", "\u2260", ">", "\u2265", "<", "\u2264", "~",
                                                                "\u2282", "\u2248"}));
}

TEST(HaldenURLBuilder, URLsAndLabels) {
    const HaldenQueryTests::TestDefaults defaults;
    HaldenURLBuilder fromDefaults(std::nullopt, std::nullopt, defaults);
    EXPECT_EQ(fromDefaults.host(), "halden.example.org");
    EXPECT_EQ(fromDefaults.port(), 8080);
    EXPECT_EQ(fromDefaults.currentRoute(), QueryRoute::getDataSets);
    // A remote host is addressed by https and without a port, even though `port()` reports 8080.
    EXPECT_EQ(fromDefaults.url(), "https://halden.example.org/api/halden/datasets/getDataSets");

    // A local host gets http, its numeric address and the port.
    EXPECT_EQ(HaldenURLBuilder("localhost", 8080, defaults).route(QueryRoute::getPacket).url(),
              "http://127.0.0.1:8080/api/halden/packets/getPacket");
    // An empty list of query items leaves no trailing question mark.
    EXPECT_EQ(HaldenURLBuilder("localhost", 8080, defaults).tokenRoute().queryItems(std::vector<URLQueryItem>{}).url(),
              "http://127.0.0.1:8080/api/user/token");
    // A space is written as "+", so a real plus sign has to become %2b to stay distinguishable.
    // "&" and "=" inside a value are escaped as well, or they would split it. An item without a
    // value appears as its bare name, without "=".
    EXPECT_EQ(HaldenURLBuilder("h.example", 8080, defaults)
                  .route(QueryRoute::getEvents)
                  .database(HaldenQueryDatabase::qorDB)
                  .queryItems(std::vector<URLQueryItem>{{"a", "x y&z=1+2"}, {"b", std::nullopt}})
                  .url(),
              "https://h.example/api/qor/getEvents?a=x+y%26z%3d1%2b2&b");
    // Each of these would end or split the host part of a URL, or leave it empty. The builder then
    // returns no URL instead of throwing.
    for (const char* host : {"a/b", "a@b", "a?b", "a#b", "a b", "", "a\tb"})
        EXPECT_EQ(HaldenURLBuilder(std::string(host), 1, defaults).url(), std::nullopt) << host;
    // A route the database does not have is reported by an exception, unlike a bad host.
    EXPECT_THROW(HaldenURLBuilder("h", 1, defaults).route(QueryRoute::getHKs).url(), HaldenQueryError);

    EXPECT_EQ(defaults.serverLabel("localhost"), "debugserver");
    EXPECT_EQ(defaults.serverLabel("127.0.0.1"), "debugserver");
    EXPECT_EQ(defaults.serverLabel("mirror.example.org"), "mirror");
    EXPECT_EQ(defaults.serverLabel("10.0.0.7"), "lab");
    // Host names are compared by case, so this does not count as local.
    EXPECT_EQ(defaults.serverLabel("LOCALHOST"), "none");
    EXPECT_EQ(defaults.port("localhost", std::nullopt), 8080);
    EXPECT_EQ(defaults.port("elsewhere", 9), std::nullopt);
}

TEST(HaldenURLBuilder, JulianDays) {
    // A Julian day is the seconds divided by 86400 plus 2440587.5, the value at the epoch. For
    // 946728000 that is 10957.5 + 2440587.5 = 2451545.0. The results are compared exactly, which
    // works because halves and quarters have exact binary forms.
    auto at = [](double seconds) { return julianDay(Support::Date::fromTimeIntervalSince1970(seconds)); };
    EXPECT_EQ(at(946728000.0), 2451545.0);     // 2000-01-01T12:00:00Z, J2000.0
    EXPECT_EQ(at(0.0), 2440587.5);             // 1970-01-01T00:00:00Z
    EXPECT_EQ(at(1709164800.0), 2460369.5);    // 2024-02-29
    // Across the leap day the difference is one day, as between other neighbours.
    EXPECT_EQ(*at(1709251200.0) - *at(1709164800.0), 1.0); // 2024-03-01
    EXPECT_EQ(at(-12219292800.0), 2299160.5);  // 1582-10-15, first Gregorian day
    EXPECT_EQ(at(1704132000.0), 2460311.25);   // 2024-01-01T18:00:00Z
    // Times that are not finite have no day and yield nothing, so callers must check before using
    // the result.
    EXPECT_EQ(julianDay(Support::Date::fromTimeIntervalSince1970(std::nan(""))), std::nullopt);
    EXPECT_EQ(julianDay(Support::Date::fromTimeIntervalSince1970(INFINITY)), std::nullopt);
}

TEST(HTTPResponseStatus, CodesAndChecks) {
    // For a known code the given phrase is dropped in favour of the standard one.
    EXPECT_EQ(HTTPResponseStatus(404, "whatever").reasonPhrase(), "Not Found");
    EXPECT_EQ(HTTPResponseStatus(404, "whatever").caseName(), "notFound");
    EXPECT_EQ(HTTPResponseStatus(418).reasonPhrase(), "I'm a teapot");
    // A code without a case of its own keeps the phrase it was given, and that phrase then counts
    // in comparisons.
    EXPECT_TRUE(HTTPResponseStatus(103).isCustom());
    EXPECT_EQ(HTTPResponseStatus(103, "x"), HTTPResponseStatus(103, "x"));
    EXPECT_NE(HTTPResponseStatus(103, "x"), HTTPResponseStatus(103, "y"));
    EXPECT_FALSE(HTTPResponseStatus(204).hasResponseBody());
    // An unknown code is judged by its range: 150 has no body like other 1xx codes, while 299 is a
    // success with one.
    EXPECT_FALSE(HTTPResponseStatus(150).hasResponseBody());
    EXPECT_TRUE(HTTPResponseStatus(299).hasResponseBody());
    EXPECT_TRUE(HTTPResponseStatus(299).isSuccessful());
    EXPECT_TRUE(HTTPResponseStatus(302).isRedirection());
    EXPECT_EQ(FetchHTTPResponseStatus(511).reasonPhrase(), "Network Authentication Required");

    // Keeps an absent body apart from an empty one. `std::get` throws if the check succeeded, so a
    // response wrongly accepted fails the test.
    auto error = [](std::optional<int64_t> code, std::optional<std::string> body) {
        std::optional<Support::Data> data;
        if (body)
            data = Support::Data(std::string_view(*body));
        const auto result = HTTPResponseStatus::check(code, data);
        return std::get<HaldenQueryError>(result);
    };
    // The missing status is reported although a body is present.
    EXPECT_EQ(error(std::nullopt, "{}").errorCase(), Case::invalidServerResponse);
    // A success code is not enough: without any data the response is refused.
    EXPECT_EQ(error(200, std::nullopt).errorCase(), Case::invalidData);
    // For 401 the reason decides. The text "Unauthorized" gives the case of its own, another
    // reason is passed on as a server error, and without a body the standard phrase is used.
    EXPECT_EQ(error(401, R"({"reason":"Unauthorized"})").errorCase(), Case::unauthorizedServerAccess);
    EXPECT_EQ(error(401, R"({"reason":"Token expired"})").description(), "Server error: Token expired");
    EXPECT_EQ(error(401, std::nullopt).description(), "Received HTTP error: Unauthorized");
    EXPECT_EQ(error(103, std::nullopt).description(), "Received HTTP error: ");
    EXPECT_EQ(error(404, R"({"reason":"gone"})").errorCase(), Case::notFound);
    // A 500 without a reason gets a fixed filler text, whereas the 418 below turns the missing key
    // into a decoding error.
    EXPECT_EQ(error(500, "{}").description(), "Internal server error: Don't know yet");
    EXPECT_EQ(error(418, "<html>").errorCase(), Case::dataDecodingError);
    EXPECT_EQ(error(418, "<html>").payload(), "The data couldn’t be read because it isn’t in the correct format.");
    EXPECT_EQ(error(418, R"({"why":1})").payload(), "The data couldn’t be read because it is missing.");
    // Data that is present but empty passes, in contrast to absent data, so a 204 counts as a
    // success.
    const auto ok = HTTPResponseStatus::check(204, Support::Data());
    ASSERT_TRUE(std::holds_alternative<Support::Data>(ok));
    EXPECT_TRUE(std::get<Support::Data>(ok).empty());
}

namespace {

// The ICU locale and time zone the user's settings stand for, restored afterwards.
class UserLocale {
  public:
    // The initializers save the current defaults before the body replaces them. `createDefault`
    // returns a copy that the caller owns.
    UserLocale(const char* locale, const char* zone) : locale_(icu::Locale::getDefault()), zone_(icu::TimeZone::createDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), status);
        // ICU takes ownership of the new zone, so it is not deleted here.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    }
    ~UserLocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(locale_, status);
        // Gives the saved zone back to ICU, which owns it from then on; deleting it as well would
        // free it twice.
        icu::TimeZone::adoptDefault(zone_);
    }

  private:
    icu::Locale locale_;
    // Owned by this object from construction until the destructor hands it over.
    icu::TimeZone* zone_;
};

} // namespace

TEST(HaldenQueryFilter, DatesInTheUsersShortDateStyleAndTimeZone) {
    struct Row {
        const char* locale;
        const char* zone;
        std::vector<std::string> values;
    };
    // 2024-01-01 23:30 and 2024-07-04 00:30 UTC
    const std::vector<Support::Date> dates{Support::Date::fromTimeIntervalSince1970(1704151800.0),
                                           Support::Date::fromTimeIntervalSince1970(1720053000.0)};
    // The zone can shift the day either way. 00:30 UTC on 4 July is 20:30 on 3 July in New York,
    // hence "7/3/24", and 23:30 UTC on 1 January is 00:30 on 2 January in Berlin. The locale
    // decides the order, the separators and the digits of the year.
    const Row rows[] = {
        {"en_US", "UTC", {"1/1/24", "7/4/24"}},
        {"en_US", "America/New_York", {"1/1/24", "7/3/24"}},
        {"de_DE", "Europe/Berlin", {"02.01.24", "04.07.24"}},
        {"en_GB", "Asia/Tokyo", {"02/01/2024", "04/07/2024"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.locale) + " " + row.zone);
        // Lives for one round, so the previous defaults are back before the next row sets its own.
        const UserLocale user(row.locale, row.zone);
        using T = HaldenQueryTable;
        EXPECT_EQ(HaldenQueryConstraint::make(T::event, "day", HaldenQueryOperator::equal, dates[0]).value, row.values[0]);
        // A list formats each date like a single one and joins them with a comma and a space.
        EXPECT_EQ(HaldenQueryConstraint::make(T::event, "day", HaldenQueryOperator::equal, dates).value,
                  row.values[0] + ", " + row.values[1]);
    }
}

TEST(HaldenQueryLogging, MessagesGoToTheCategoryOfTheirType) {
    {
        // The inner block ends this capture before the one for the other category begins.
        const TestLog::LogCapture builderLog("HaldenQuery.HaldenRequestBuilder");
        HaldenRequestBuilder builder(HaldenQueryDatabase::haldenDB, "127.0.0.1", 1, "u",
                                     std::make_shared<HaldenQueryTests::TestDefaults>(), nullptr);
        EXPECT_EQ(failure([&] { builder.token("T").request(QueryRoute::getPacket); })->errorCase(), Case::invalidData);
        // Comparing the whole list also catches a message logged twice or an extra one in this
        // category.
        EXPECT_EQ(builderLog.lines(), std::vector<std::string>{"Insufficient data for building request."});
    }
    const TestLog::LogCapture statusLog("HaldenQuery.HTTPResponseStatus");
    // The result is dropped on purpose; what counts is the line it logs, which carries the
    // standard phrase for 404.
    HTTPResponseStatus::check(404, std::nullopt);
    EXPECT_EQ(statusLog.lines(), std::vector<std::string>{"status code indicates no success: Not Found"});
}
