/*
 * Assembles URL text from host, port, route, database and query items, and computes Julian days.
 * url() first asks the defaults for scheme, host and port, which is where local and remote servers
 * part ways, then hands each piece to libcurl's URL API for encoding and joining. A refused piece
 * gives none rather than a partial URL. julianDay() shares no state with the builder.
 */
#include "remote-client/query/HaldenURLBuilder.hpp"

#include <cmath>
#include <memory>

#include <curl/curl.h>

namespace HaldenQuery {

// For a remote host the given port is dropped; none keeps it out of the URL, so the scheme's
// default applies.
std::optional<int64_t> HaldenQueryDefaults::port(const std::string& host, std::optional<int64_t> port) const {
    if (!isLocalhost(host))
        return std::nullopt;
    return port.value_or(defaultPort());
}

std::string HaldenQueryDefaults::serverLabel(const std::string& host) const {
    if (isLocalhost(host))
        return "debugserver";
    for (const auto& [known, label] : knownServers())
        if (known == host)
            return label;
    return "none";
}

// Only a reference to the defaults is kept, so they must outlive the builder.
HaldenURLBuilder::HaldenURLBuilder(std::optional<std::string> host, std::optional<int64_t> port,
                                   const HaldenQueryDefaults& defaults)
    : defaults_(defaults), route_(defaults.defaultRoute()), host_(host ? *host : defaults.defaultHost()),
      port_(port ? *port : defaults.defaultPort()) {}

namespace {

struct URLHandleDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Refuses characters that would end the host or change its meaning, such as "/" starting the path.
// The unsigned char keeps bytes above 0x7f from comparing as negative and being refused as control
// characters.
bool isUsableHost(const std::string& host) {
    if (host.empty())
        return false;
    for (unsigned char c : host)
        if (c <= 0x20 || c == 0x7f || c == '/' || c == '@' || c == '?' || c == '#' || c == '\\' || c == '%')
            return false;
    return true;
}

} // namespace

std::optional<std::string> HaldenURLBuilder::url() const {
    const std::string scheme = defaults_.scheme(host_);
    const std::string host = defaults_.resolvedHost(host_);
    const auto port = defaults_.port(host_, port_);
    const std::string urlPath = path(route_, database_);
    if (!isUsableHost(host))
        return std::nullopt;
    if (port && (*port < 0 || *port > 65535))
        return std::nullopt;

    std::unique_ptr<CURLU, URLHandleDeleter> url(curl_url());
    if (!url)
        return std::nullopt;
    if (curl_url_set(url.get(), CURLUPART_SCHEME, scheme.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PATH, urlPath.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    if (port && curl_url_set(url.get(), CURLUPART_PORT, std::to_string(*port).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    if (queryItems_ && !queryItems_->empty()) {
        for (const auto& item : *queryItems_) {
            // Each item is encoded as one query component: "&", "=" and "+" in a
            // value travel as %26, %3D and %2B.
            std::string pair = item.name;
            if (item.value)
                pair += "=" + *item.value;
            // When appending, libcurl joins items with "&" and leaves the first "=" of each
            // unescaped, so name "filter" with value "a=b" becomes filter=a%3Db.
            if (curl_url_set(url.get(), CURLUPART_QUERY, pair.c_str(), CURLU_APPENDQUERY | CURLU_URLENCODE) !=
                CURLUE_OK)
                return std::nullopt;
        }
    }
    char* text = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || !text)
        return std::nullopt;
    // The buffer belongs to libcurl, so it is copied before curl_free releases it.
    std::string result(text);
    curl_free(text);
    return result;
}

std::optional<double> julianDay(Support::Date date) {
    const double seconds = date.timeIntervalSince1970();
    // The limit keeps the cast to int64_t within range.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15)
        return std::nullopt;
    // Rounding down keeps the fraction from going negative: -0.25 splits into -1 and 750000000 ns.
    const double whole = std::floor(seconds);
    const int64_t secondsOfEpoch = int64_t(whole);
    const int64_t nanosecond = int64_t(std::llround((seconds - whole) * 1e9));
    int64_t days = secondsOfEpoch / 86400;
    int64_t rest = secondsOfEpoch % 86400;
    // Division truncates toward zero, so second -1 gives day 0, rest -1, corrected here to day -1,
    // rest 86399.
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    const int64_t z = days + 719468;
    // Years are counted from March, which puts the leap day last. Day 0 gives era 4, yoe 369, doy
    // 306 and mp 10, hence 1970-01-01.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t D = doy - (153 * mp + 2) / 5 + 1;
    const int64_t M = mp < 10 ? mp + 3 : mp - 9;
    const int64_t Y = yoe + era * 400 + (M <= 2 ? 1 : 0);
    const int64_t hour = rest / 3600, minute = (rest / 60) % 60, second = rest % 60;

    const int64_t a = M < 3 ? 1 : 0;
    const int64_t y = Y + 4800 - a;
    const int64_t m = M + 12 * a - 3;
    const int64_t jdn = D + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    // Julian days begin at noon, so midnight lies half a day before the whole number:
    // 1970-01-01T00:00:00Z has jdn 2440588 and gives 2440587.5.
    const double fraction =
        ((double(hour) / 24.0 - 0.5) + double(minute) / 1440.0) + (double(nanosecond) / 1e9 + double(second)) / 86400.0;
    return fraction + double(jdn);
}

} // namespace HaldenQuery
