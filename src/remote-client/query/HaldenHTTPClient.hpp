#pragma once
// The one HTTP client of the remote-database code (libcurl). TLS peer and
// host verification are always on, against the system's certificate
// authorities (Debian's ca-certificates bundle) and an optional extra file;
// only http and https are spoken; redirects are never followed (a 3xx answer
// is returned as it is); a request ends early when its stop token is
// triggered. A request's time-out is an idle limit: the request fails once
// nothing was sent or received for that long, however long the whole
// transfer takes. Answers larger than the response size limit are refused.
// A header whose name or value holds a CR, LF or NUL is never sent: the
// request fails with HaldenQueryError failedToBuildRequest. Transport
// failures are URLErrors with their URL-loading codes. Requests, answers and
// failures never carry header values into logs or error texts, so
// credentials stay out of them. Requests to a server reuse the connection an
// earlier request left open.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "Support/core/coding/CodingValue.hpp"

namespace HaldenQuery {

// A request of the remote service as a value: what the builder makes and the
// client sends. Header names are kept as spelled.
struct HTTPRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<Support::Data> body;
    // Seconds without any byte sent or received before the request fails
    // with URLError timedOut; 0 or less: no limit.
    double timeoutInterval = 60.0;

    // The value of the first header of that name (names compared ignoring case).
    std::optional<std::string> header(std::string_view name) const;
};

struct HTTPResponse {
    int statusCode = 0;
    Support::Data body;
};

class HaldenHTTPClient {
  public:
    // The largest answer body taken by default: far above any page of
    // records the service sends, yet bounded.
    static constexpr size_t defaultMaximumResponseSize = size_t(256) << 20;

    // The process's client.
    static HaldenHTTPClient& shared();

    // Sends and waits for the whole answer; throws URLError.
    HTTPResponse send(const HTTPRequest& request, std::stop_token stop = {}) const;
    // Sends many requests over one connection pool, at most `maximumInFlight`
    // at a time: `next` gives each further request (none: no more) as soon
    // as there is room, `answered` gets each answer with the position of its
    // request as the answers arrive; both are called on the calling thread.
    // The first transport error (URLError), a stop (URLError cancelled) or
    // anything `next` or `answered` throws ends every transfer still open
    // and is thrown.
    void sendConcurrently(const std::function<std::optional<HTTPRequest>()>& next, size_t maximumInFlight,
                          const std::function<void(size_t, HTTPResponse)>& answered, std::stop_token stop = {}) const;

    // An extra certificate authority file trusted beside the system's (tests
    // and private deployments); verification itself stays on.
    void setCAFile(std::optional<std::string> path);
    // libcurl connect-to entries ("HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT").
    void setConnectTo(std::vector<std::string> entries);
    // Answers whose body would exceed this many bytes fail with URLError
    // dataLengthExceedsMaximum.
    void setMaximumResponseSize(size_t bytes);

    // What every request is sent with.
    struct Settings {
        std::optional<std::string> caFile;
        std::vector<std::string> connectTo;
        size_t maximumSize = 0;
        // Single requests reuse the process's open connections; a batch
        // keeps its own pool.
        bool shareConnections = false;
    };

  private:
    Settings currentSettings() const;

    mutable std::mutex mutex_;
    std::optional<std::string> caFile_;
    std::vector<std::string> connectTo_;
    size_t maximumResponseSize_ = defaultMaximumResponseSize;
};

} // namespace HaldenQuery
