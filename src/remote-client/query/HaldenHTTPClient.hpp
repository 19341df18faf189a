#pragma once
// The one HTTP client of the remote-database code (libcurl). TLS peer and
// host verification are always on; only http and https are spoken; redirects
// are never followed (a 3xx answer is returned as it is); a request ends
// early when its stop token is triggered. Transport failures are URLErrors
// with their URL-loading codes. Requests, answers and failures never carry
// header values into logs or error texts, so credentials stay out of them.

#include <cstdint>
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
    // The process's client.
    static HaldenHTTPClient& shared();

    // Sends and waits for the whole answer; throws URLError.
    HTTPResponse send(const HTTPRequest& request, std::stop_token stop = {}) const;

    // An extra certificate authority file trusted beside the system's (tests
    // and private deployments); verification itself stays on.
    void setCAFile(std::optional<std::string> path);
    // libcurl connect-to entries ("HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT").
    void setConnectTo(std::vector<std::string> entries);

  private:
    mutable std::mutex mutex_;
    std::optional<std::string> caFile_;
    std::vector<std::string> connectTo_;
};

} // namespace HaldenQuery
