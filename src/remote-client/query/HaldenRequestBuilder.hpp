#pragma once
// Makes every request of the remote service: the token request (Basic
// authorisation of user and password, 60 s) and the data requests (Bearer
// token; a POST of a JSON body, or a GET whose query items come from the
// caller's list, a filter, one or several UUIDs or a numeric id, paging
// first). Set what the call needs through the chained setters, then ask for
// the request of a route. Failures are HaldenQueryErrors, logged without any
// credential.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/coding/EncodingError.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/core/values/UUID.hpp"
#include "remote-client/query/HaldenHTTPClient.hpp"
#include "remote-client/query/HaldenQueryError.hpp"
#include "remote-client/query/HaldenQueryFilter.hpp"
#include "remote-client/query/HaldenURLBuilder.hpp"

namespace HaldenQuery {

class HaldenRequestBuilder {
  public:
    HaldenRequestBuilder(HaldenQueryDatabase database, std::string host, int64_t port, std::optional<std::string> user,
                         std::shared_ptr<const HaldenQueryDefaults> defaults,
                         std::shared_ptr<const HaldenQuerySpice> spice);

    HaldenRequestBuilder& user(std::optional<std::string> v) { return set(databaseUser_, std::move(v)); }
    HaldenRequestBuilder& password(std::optional<std::string> v) { return set(databasePassword_, std::move(v)); }
    HaldenRequestBuilder& database(HaldenQueryDatabase v) { return set(database_, v); }
    HaldenRequestBuilder& token(std::optional<std::string> v) { return set(token_, std::move(v)); }
    HaldenRequestBuilder& queryItems(std::optional<std::vector<URLQueryItem>> v) { return set(queryItems_, std::move(v)); }
    HaldenRequestBuilder& filter(std::optional<HaldenQueryFilter> v) { return set(filter_, std::move(v)); }
    HaldenRequestBuilder& index(std::optional<int64_t> v) { return set(index_, v); }
    HaldenRequestBuilder& uuid(std::optional<Support::UUID> v) { return set(uuid_, v); }
    HaldenRequestBuilder& uuids(std::optional<std::vector<Support::UUID>> v) { return set(uuids_, std::move(v)); }
    HaldenRequestBuilder& id(std::optional<int64_t> v) { return set(id_, v); }
    HaldenRequestBuilder& page(std::optional<int64_t> v) { return set(page_, v); }
    HaldenRequestBuilder& per(std::optional<int64_t> v) { return set(per_, v); }
    HaldenRequestBuilder& timeInterval(double v) { return set(timeInterval_, v); }
    HaldenRequestBuilder& timeIsJD(bool v) { return set(timeIsJD_, v); }

    // Encodes the body (dates as milliseconds since 1970, bytes as Base64).
    template <typename T> HaldenRequestBuilder& content(const T& value) {
        try {
            content_ = toData(jsonEncoder_.encode(value));
        } catch (...) {
            throw encodingFailure(std::current_exception(), "Failed to encode content: ");
        }
        return *this;
    }

    const Support::JSONEncoder& jsonEncoder() const { return jsonEncoder_; }

    HTTPRequest request(QueryRoute route) const;
    HTTPRequest tokenRequest() const;

  private:
    template <typename F, typename V> HaldenRequestBuilder& set(F& field, V&& value) {
        field = std::forward<V>(value);
        return *this;
    }
    static Support::Data toData(const std::string& text) { return Support::Data(std::vector<uint8_t>(text.begin(), text.end())); }
    static HaldenQueryError encodingFailure(std::exception_ptr error, const char* otherPrefix);

    std::string url(QueryRoute route, std::optional<std::vector<URLQueryItem>> items) const;
    HTTPRequest get(QueryRoute route, std::vector<URLQueryItem> items) const;
    HTTPRequest plainGet(QueryRoute route) const;
    HTTPRequest post(QueryRoute route) const;
    HTTPRequest timeRangeGet(QueryRoute route) const;
    std::vector<URLQueryItem> pagingItems(std::vector<URLQueryItem> items) const;

    std::shared_ptr<const HaldenQueryDefaults> defaults_;
    std::shared_ptr<const HaldenQuerySpice> spice_;
    HaldenQueryDatabase database_;
    std::string databaseHost_;
    int64_t databasePort_;
    std::optional<std::string> databaseUser_;
    std::optional<std::string> databasePassword_;
    std::optional<std::string> token_;
    std::optional<std::vector<URLQueryItem>> queryItems_;
    std::optional<HaldenQueryFilter> filter_;
    std::optional<int64_t> index_;
    std::optional<Support::UUID> uuid_;
    std::optional<std::vector<Support::UUID>> uuids_;
    std::optional<int64_t> id_;
    std::optional<int64_t> page_;
    std::optional<int64_t> per_;
    double timeInterval_ = 600.0;
    bool timeIsJD_ = false;
    std::optional<Support::Data> content_;
    Support::JSONEncoder jsonEncoder_;
};

// Strict internet date-time: date "T" time to whole seconds, then "Z" or a
// ±hh:mm offset; none otherwise (fractional seconds included).
std::optional<Support::Date> parseInternetDateTime(std::string_view text);

} // namespace HaldenQuery
