/*
 * Sorts the answer to a data request into a body or a fetch error, looking at the status first and
 * at the server's JSON only when the status alone doesn't decide.
 */
#include "app/resources/FetchHTTPResponseStatus.hpp"

#include <nlohmann/json.hpp>

#include "Support/core/errors/Logging.hpp"

namespace Corvale {

FetchHTTPResponseStatus::CheckResult FetchHTTPResponseStatus::check(std::optional<int64_t> statusCode,
                                                                    const std::optional<Body>& body) {
    using C = FetchResourcesError::Case;
    if (!statusCode) return FetchResourcesError(C::invalidServerResponse);
    const FetchHTTPResponseStatus status(*statusCode, "");
    if (status.isSuccessful()) {
        // A body that is present but empty still counts as success.
        if (body) return *body;
        return FetchResourcesError(C::invalidData);
    }
    static const auto log = Support::namedLogger<"HTTPResponseStatus">();
    log->error("status code indicates no success: {}", status.description());
    // These codes settle the error without reading the body.
    switch (status.code()) {
    case 404:
        return FetchResourcesError(C::notFound);
    case 500:
        return FetchResourcesError::withText(C::internalServerError, "Don't know yet");
    case 502:
        return FetchResourcesError(C::badGateway);
    case 503:
        return FetchResourcesError(C::serviceUnavailable);
    default:
        break;
    }
    if (!body) return FetchResourcesError::withText(C::receivedHttpError, status.description());
    // A status 400 with {"reason": "Quota"} gives "Server error: Quota". Invalid JSON, a missing
    // key or a reason that is no string throws and ends in the handler below.
    try {
        const auto json = nlohmann::json::parse(body->begin(), body->end());
        const std::string reason = json.at("reason").get<std::string>();
        if (reason == "Unauthorized") return FetchResourcesError(C::unauthorizedServerAccess);
        return FetchResourcesError::withText(C::serverError, reason);
    } catch (const std::exception& e) {
        // from() returns a fetch error unchanged, so the result stays dataDecodingError and "data"
        // doesn't appear in its text.
        return FetchResourcesError::from(
            std::make_exception_ptr(FetchResourcesError::withText(C::dataDecodingError, e.what())), "data");
    }
}

} // namespace Corvale
