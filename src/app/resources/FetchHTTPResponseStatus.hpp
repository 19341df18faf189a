#pragma once
// The HTTP status table of the resource fetch (the client's status table) and
// the check of a data request's answer: its body for a 2xx status, else the
// fetch error the status and the server's {"reason": ...} body call for.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/resources/FetchResourcesError.hpp"
#include "remote-client/query/HTTPResponseStatus.hpp"

namespace Corvale {

class FetchHTTPResponseStatus : public HaldenQuery::FetchHTTPResponseStatus {
  public:
    using HaldenQuery::FetchHTTPResponseStatus::FetchHTTPResponseStatus;

    using Body = std::vector<uint8_t>;
    using CheckResult = std::variant<Body, FetchResourcesError>;
    // `statusCode` none: the answer was no HTTP response. Never throws.
    static CheckResult check(std::optional<int64_t> statusCode, const std::optional<Body>& body);
};

} // namespace Corvale
