/*
 * Chooses, from the values the setters have stored, which single HTTP request a route gets, and
 * builds it. request() is the dispatcher: token and parameterless routes branch off first, then
 * the first stored value in a fixed order decides between a POST and a GET. Every URL comes from a
 * HaldenURLBuilder made anew per call, and data requests need a token set beforehand. Filters for
 * qorDB take their own path, where event-time bounds are parsed into dates and turned into Julian
 * days or clock counts. Nothing is sent here, and building a request leaves the stored values
 * unchanged.
 */
#include "remote-client/query/HaldenRequestBuilder.hpp"

#include <cmath>
#include <ctime>

#include "Support/core/coding/CodingBase64.hpp"
#include "Support/core/coding/CodingUnicode.hpp"
#include "Support/core/errors/Logging.hpp"

namespace HaldenQuery {

using Case = HaldenQueryError::Case;

namespace {

constexpr auto log = Support::namedLogger<"HaldenQuery.HaldenRequestBuilder">;

// Logs the message and hands the error back instead of throwing it, so that the throw stays
// visible at the call. Only the message reaches the log, not the details held by the error.
HaldenQueryError fail(const char* message, HaldenQueryError error) {
    log()->error("{}", message);
    return error;
}

// Reads exactly count ASCII digits starting at at. A sign, a blank or the end of the text gives
// -1, which the callers' range checks then refuse; "07" gives 7.
int digits(std::string_view text, size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::string bracketed(const Support::CodingPath& path) {
    std::string text = "[";
    for (const auto& key : path.keys()) {
        if (text.size() > 1)
            text += ", ";
        text += key.stringValue();
    }
    return text + "]";
}

} // namespace

// Checks the fixed positions, then the ranges, then the day against its month, and only then
// converts, because timegm would silently carry an impossible day into the next month.
// "2024-03-01T12:00:00+02:00" becomes 10:00:00 UTC of that day.
std::optional<Support::Date> parseInternetDateTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS then Z or ±HH:MM
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    // A -1 from digits() fails these lower bounds. Second 60, the leap second, is let through, and
    // timegm carries it on: 23:59:60 becomes 00:00:00 of the following day.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 60)
        return std::nullopt;
    int offset = 0;
    const std::string_view zone = text.substr(19);
    if (zone == "Z") {
        offset = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        const int oh = digits(zone, 1, 2), om = digits(zone, 4, 2);
        if (oh < 0 || oh > 23 || om < 0 || om > 59)
            return std::nullopt;
        // Seconds east of UTC: "-05:30" gives (5 * 60 + 30) * 60 * -1 = -19800. The return line
        // subtracts it, which moves the moment five and a half hours later.
        offset = (oh * 60 + om) * 60 * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    static constexpr int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The table grants February 29 days, so the leap test only has to refuse the 29th: 2023-02-29
    // gives none, while 2000-02-29 passes because 2000 divides by 400.
    if (day > monthDays[month - 1] || (month == 2 && day == 29 && !leap))
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC, where mktime would apply the machine's time zone.
    const auto seconds = timegm(&tm);
    return Support::Date::fromTimeIntervalSince1970(double(seconds) - double(offset));
}

HaldenRequestBuilder::HaldenRequestBuilder(HaldenQueryDatabase database, std::string host, int64_t port,
                                           std::optional<std::string> user,
                                           std::shared_ptr<const HaldenQueryDefaults> defaults,
                                           std::shared_ptr<const HaldenQuerySpice> spice)
    : defaults_(std::move(defaults)), spice_(std::move(spice)), database_(database), databaseHost_(std::move(host)),
      databasePort_(port), databaseUser_(std::move(user)) {
    // One encoder serves bodies, filters and UUID lists, so a change of strategy here reaches all
    // of them.
    jsonEncoder_.dateEncodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
}

// Sorts a caught exception into the error to throw and returns it, so that the caller's own throw
// ends its path. The pointer must not be null: call this with std::current_exception() inside a
// catch block. A HaldenQueryError keeps its case, and other standard exceptions become
// failedJSONEncoding.
HaldenQueryError HaldenRequestBuilder::encodingFailure(std::exception_ptr error, const char* otherPrefix) {
    try {
        std::rethrow_exception(error);
    } catch (const Support::EncodingError& e) {
        const std::string message = "invalid value " + e.value() + " for " + bracketed(e.codingPath()) + ": " +
                                    e.debugDescription();
        log()->error("{}", message);
        return HaldenQueryError(Case::failedJSONEncoding, message);
    } catch (const HaldenQueryError& e) {
        log()->error("{}{}", otherPrefix, e.what());
        return e;
    } catch (const std::exception& e) {
        log()->error("{}{}", otherPrefix, e.what());
        return HaldenQueryError(Case::failedJSONEncoding, e.what());
    }
}

// Needs a user and a password but no stored token, unlike the data requests.
HTTPRequest HaldenRequestBuilder::tokenRequest() const {
    if (!databaseUser_)
        throw fail("No user provided.", HaldenQueryError(Case::undefinedUser));
    if (!databasePassword_)
        throw fail("No password provided.", HaldenQueryError(Case::undefinedPassword));
    const std::string credentials = *databaseUser_ + ":" + *databasePassword_;
    // The error carries asterisks in place of the password, since whoever catches it may show or
    // log its text.
    if (!Support::isValidUTF8(credentials))
        throw fail("Failed to encode token request.",
                   HaldenQueryError(Case::failedBase64Encoding, *databaseUser_ + ":************"));
    const std::string base64 = Support::base64Encode(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(credentials.data()), credentials.size()));
    // The URL builder keeps only a reference to the defaults, which defaults_ holds alive during
    // this call. defaults_ is dereferenced unchecked, so it must not be null.
    HaldenURLBuilder urlBuilder(databaseHost_, databasePort_, *defaults_);
    const auto url = urlBuilder.tokenRoute().url();
    if (!url)
        throw fail("Invalid server URL!", HaldenQueryError(Case::invalidServerURL));
    HTTPRequest request;
    request.url = *url;
    // A fixed limit; timeInterval_ applies to the data requests only.
    request.timeoutInterval = 60.0;
    request.headers.emplace_back("authorization", "Basic " + base64);
    return request;
}

std::string HaldenRequestBuilder::url(QueryRoute route, std::optional<std::vector<URLQueryItem>> items) const {
    HaldenURLBuilder urlBuilder(databaseHost_, databasePort_, *defaults_);
    const auto url = urlBuilder.route(route).database(database_).queryItems(std::move(items)).url();
    if (!url)
        throw fail("Invalid server URL!", HaldenQueryError(Case::invalidServerURL));
    return *url;
}

HTTPRequest HaldenRequestBuilder::plainGet(QueryRoute route) const { return get(route, {}); }

// The URL is built before the token is looked at, so an unusable host is reported ahead of a
// missing token; post() checks in the reverse order.
HTTPRequest HaldenRequestBuilder::get(QueryRoute route, std::vector<URLQueryItem> items) const {
    HTTPRequest request;
    request.url = url(route, items.empty() ? std::nullopt : std::optional(std::move(items)));
    if (!token_)
        throw fail("Undefined server access token.", HaldenQueryError(Case::undefinedAccessToken));
    request.headers.emplace_back("accepts", "application/json");
    request.headers.emplace_back("authorization", "Bearer " + *token_);
    request.timeoutInterval = timeInterval_;
    return request;
}

// Relies on request() having found content_ present. Paging, filter and the other query values are
// not added to the URL.
HTTPRequest HaldenRequestBuilder::post(QueryRoute route) const {
    if (!token_)
        throw fail("Undefined server access token.", HaldenQueryError(Case::undefinedAccessToken));
    HTTPRequest request;
    request.method = "POST";
    request.url = url(route, std::nullopt);
    request.headers.emplace_back("content-type", "application/json");
    request.headers.emplace_back("authorization", "Bearer " + *token_);
    request.timeoutInterval = timeInterval_;
    request.body = content_;
    return request;
}

// Reads the bounds from the filter's own constraints alone: sub-filters, the relation and the
// table play no part. filter_ must be set, which request() checks before calling. Strict and
// inclusive operators give the same bound, and if several constraints set the same side, the last
// one counts.
HTTPRequest HaldenRequestBuilder::timeRangeGet(QueryRoute route) const {
    std::optional<Support::Date> start, end;
    for (const auto& constraint : filter_->constraints) {
        if (constraint.field != "eventTime")
            continue;
        using Op = HaldenQueryOperator;
        // The result is assigned even when the text does not parse, so an unreadable later value
        // clears an earlier bound and leads to the missingData error.
        if (constraint.op == Op::greaterThan || constraint.op == Op::greaterThanOrEqual)
            start = parseInternetDateTime(constraint.value);
        else if (constraint.op == Op::lessThan || constraint.op == Op::lessThanOrEqual)
            end = parseInternetDateTime(constraint.value);
    }
    if (!start || !end)
        throw HaldenQueryError(Case::missingData, "Query time range has not been defined!");
    std::vector<URLQueryItem> items;
    if (timeIsJD_) {
        const auto startJD = julianDay(*start), endJD = julianDay(*end);
        if (!startJD || !endJD)
            throw fail("Failed to convert date into Julian Days", HaldenQueryError(Case::timeConversionError));
        items = {{"startJD", shortestText(*startJD)}, {"endJD", shortestText(*endJD)}};
    } else {
        // Without a converter both values are none, and the request ends in timeConversionError.
        const auto startSCLK = spice_ ? spice_->sclk(*start) : std::nullopt;
        const auto endSCLK = spice_ ? spice_->sclk(*end) : std::nullopt;
        // A clock value that is not finite or does not fit in 64 bits has no whole-number form.
        auto whole = [](std::optional<double> value) -> std::optional<int64_t> {
            if (!value || !std::isfinite(*value))
                return std::nullopt;
            const double rounded = std::round(*value);
            // The limits are -2^63 and 2^63. The upper one is excluded because the largest
            // int64_t, 2^63 - 1, has no double of its own; the nearest is 2^63, for which the cast
            // would be undefined.
            if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0)
                return std::nullopt;
            return int64_t(rounded);
        };
        const auto startWhole = whole(startSCLK), endWhole = whole(endSCLK);
        if (!startWhole || !endWhole)
            throw fail("Failed to convert date into SCLK", HaldenQueryError(Case::timeConversionError));
        items = {{"startsclk", std::to_string(*startWhole)}, {"endsclk", std::to_string(*endWhole)}};
    }
    return get(route, pagingItems(std::move(items)));
}

// Paging goes in only when both values are set; one alone is dropped. With page 2 and per 50 the
// list starts page=2, per=50, followed by the given items in their order.
std::vector<URLQueryItem> HaldenRequestBuilder::pagingItems(std::vector<URLQueryItem> items) const {
    std::vector<URLQueryItem> all;
    if (page_ && per_) {
        all.push_back({"page", std::to_string(*page_)});
        all.push_back({"per", std::to_string(*per_)});
    }
    all.insert(all.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    return all;
}

// The first match wins, in the order body, query items, filter, one UUID, several UUIDs, id, so a
// value left from an earlier call can hide one set later. content() cannot clear the body: once it
// is set, each route that takes parameters becomes a POST.
HTTPRequest HaldenRequestBuilder::request(QueryRoute route) const {
    if (isTokenRoute(route))
        return tokenRequest();
    if (takesNoParameters(route))
        return plainGet(route);
    if (content_)
        return post(route);
    if (queryItems_)
        return get(route, pagingItems(*queryItems_));
    if (filter_) {
        if (database_ == HaldenQueryDatabase::qorDB)
            return timeRangeGet(route);
        std::string json;
        try {
            json = jsonEncoder_.encode(*filter_);
        } catch (...) {
            throw encodingFailure(std::current_exception(), "Failed to build request: ");
        }
        if (!Support::isValidUTF8(json))
            throw fail("Failed to convert filter into JSON UTF 8 string",
                       HaldenQueryError(Case::failedJSONEncoding, "Failed to convert data into UTF 8 string"));
        return get(route, pagingItems({{"filter", json}}));
    }
    if (uuid_)
        return get(route, pagingItems({{"uuid", uuid_->uuidString()}}));
    if (uuids_) {
        std::vector<URLQueryItem> items{{"uuids", jsonEncoder_.encode(*uuids_)}};
        // The index travels only with a list of UUIDs; the other branches ignore it.
        if (index_)
            items.push_back({"index", std::to_string(*index_)});
        return get(route, pagingItems(std::move(items)));
    }
    if (id_)
        return get(route, pagingItems({{"id", std::to_string(*id_)}}));
    throw fail("Insufficient data for building request.", HaldenQueryError(Case::invalidData));
}

} // namespace HaldenQuery
