/*
 * Classifies HTTP status codes by a fixed table and turns a service answer into either its body or
 * a HaldenQueryError. A status object looks its code up once, on construction, and remembers
 * whether it was found; the later queries rely on that flag. The check for a client response first
 * decides whether an empty body counts as absent, then hands over to the general check. That one
 * tries success, then codes with an error of their own, and last the reason in the error body.
 */
#include "remote-client/query/HTTPResponseStatus.hpp"

#include <array>

#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/errors/Logging.hpp"
#include "remote-model/KeyedRecord.hpp"

namespace HaldenQuery {

namespace {

struct StatusRow {
    int code;
    const char* name;
    const char* phrase;
};

// The array length must equal the number of rows. Too small a length does not compile; too large a
// one leaves zero-filled rows whose code is 0 and whose texts are null, and row(0) would then
// return one of them.
constexpr std::array<StatusRow, 60> statuses{{
    {100, "continue", "Continue"}, {101, "switchingProtocols", "Switching Protocols"},
    {102, "processing", "Processing"}, {200, "ok", "OK"}, {201, "created", "Created"},
    {202, "accepted", "Accepted"}, {203, "nonAuthoritativeInformation", "Non-Authoritative Information"},
    {204, "noContent", "No Content"}, {205, "resetContent", "Reset Content"},
    {206, "partialContent", "Partial Content"}, {207, "multiStatus", "Multi-Status"},
    {208, "alreadyReported", "Already Reported"}, {226, "imUsed", "IM Used"},
    {300, "multipleChoices", "Multiple Choices"}, {301, "movedPermanently", "Moved Permanently"},
    {302, "found", "Found"}, {303, "seeOther", "See Other"}, {304, "notModified", "Not Modified"},
    {305, "useProxy", "Use Proxy"}, {307, "temporaryRedirect", "Temporary Redirect"},
    {308, "permanentRedirect", "Permanent Redirect"}, {400, "badRequest", "Bad Request"},
    {401, "unauthorized", "Unauthorized"}, {402, "paymentRequired", "Payment Required"},
    {403, "forbidden", "Forbidden"}, {404, "notFound", "Not Found"},
    {405, "methodNotAllowed", "Method Not Allowed"}, {406, "notAcceptable", "Not Acceptable"},
    {407, "proxyAuthenticationRequired", "Proxy Authentication Required"},
    {408, "requestTimeout", "Request Timeout"}, {409, "conflict", "Conflict"}, {410, "gone", "Gone"},
    {411, "lengthRequired", "Length Required"}, {412, "preconditionFailed", "Precondition Failed"},
    {413, "payloadTooLarge", "Payload Too Large"}, {414, "uriTooLong", "URI Too Long"},
    {415, "unsupportedMediaType", "Unsupported Media Type"}, {416, "rangeNotSatisfiable", "Range Not Satisfiable"},
    {417, "expectationFailed", "Expectation Failed"}, {418, "imATeapot", "I'm a teapot"},
    {421, "misdirectedRequest", "Misdirected Request"}, {422, "unprocessableEntity", "Unprocessable Entity"},
    {423, "locked", "Locked"}, {424, "failedDependency", "Failed Dependency"},
    {426, "upgradeRequired", "Upgrade Required"}, {428, "preconditionRequired", "Precondition Required"},
    {429, "tooManyRequests", "Too Many Requests"},
    {431, "requestHeaderFieldsTooLarge", "Request Header Fields Too Large"},
    {451, "unavailableForLegalReasons", "Unavailable For Legal Reasons"},
    {500, "internalServerError", "Internal Server Error"}, {501, "notImplemented", "Not Implemented"},
    {502, "badGateway", "Bad Gateway"}, {503, "serviceUnavailable", "Service Unavailable"},
    {504, "gatewayTimeout", "Gateway Timeout"}, {505, "httpVersionNotSupported", "HTTP Version Not Supported"},
    {506, "variantAlsoNegotiates", "Variant Also Negotiates"}, {507, "insufficientStorage", "Insufficient Storage"},
    {508, "loopDetected", "Loop Detected"}, {510, "notExtended", "Not Extended"},
    {511, "networkAuthenticationRequired", "Network Authentication Required"},
}};

// Returns a pointer into the static table, or null for a code that is not listed. The comparison
// is made in 64 bits, so 4294967700, which is 404 plus 2 to the 32nd, is not taken for 404.
const StatusRow* row(int64_t code) {
    for (const auto& r : statuses)
        if (r.code == code)
            return &r;
    return nullptr;
}

// The service's error body.
struct ErrorBody {
    std::string reason;
    static constexpr auto fields() { return std::tuple(HaldenModels::field("reason", &ErrorBody::reason)); }
};

} // namespace

HTTPResponseStatus::HTTPResponseStatus(int64_t statusCode, std::string reasonPhrase) : code_(statusCode) {
    // For example, 404 with the phrase "Nope" becomes "Not Found", while 299 with the phrase
    // "Fine" is not in the table and keeps "Fine" as a custom status.
    if (const auto* r = row(statusCode)) {
        phrase_ = r->phrase;
        custom_ = false;
    } else {
        phrase_ = std::move(reasonPhrase);
        custom_ = true;
    }
}

std::string HTTPResponseStatus::caseName() const {
    if (const auto* r = custom_ ? nullptr : row(code_))
        return r->name;
    return "custom";
}

bool HTTPResponseStatus::hasResponseBody() const {
    // Custom codes are judged by range: 150 has no body, 299 has one. Among the table's codes,
    // just the four listed below have none.
    if (custom_)
        return !isInformational();
    return !(code_ == 100 || code_ == 101 || code_ == 102 || code_ == 204);
}

HTTPResponseStatus::CheckResult HTTPResponseStatus::check(std::optional<int64_t> statusCode,
                                                          const std::optional<Support::Data>& body) {
    using Case = HaldenQueryError::Case;
    if (!statusCode)
        return HaldenQueryError(Case::invalidServerResponse);
    // No phrase is passed on, so a code outside the table, such as 599, has an empty reasonPhrase
    // in the log and in the error below.
    const HTTPResponseStatus status(*statusCode);
    if (status.isSuccessful()) {
        if (body)
            return *body;
        return HaldenQueryError(Case::invalidData);
    }
    static const auto log = Support::namedLogger<"HaldenQuery.HTTPResponseStatus">();
    log->error("status code indicates no success: {}", status.reasonPhrase());
    // These codes are decided by the status alone, and the body is not read even when there is
    // one.
    switch (status.code()) {
    case 404: return HaldenQueryError(Case::notFound);
    case 500: return HaldenQueryError(Case::internalServerError, "Don't know yet");
    case 502: return HaldenQueryError(Case::badGateway);
    case 503: return HaldenQueryError(Case::serviceUnavailable);
    default: break;
    }
    if (!body)
        return HaldenQueryError(Case::receivedHttpError, status.reasonPhrase());
    try {
        // The wording of the reason decides, not the code: 403 with the reason "Unauthorized"
        // gives unauthorizedServerAccess, while 401 with the reason "Token expired" gives
        // serverError carrying that text.
        const auto error = Support::JSONDecoder().decode<ErrorBody>(std::span<const uint8_t>(*body));
        if (error.reason == "Unauthorized")
            return HaldenQueryError(Case::unauthorizedServerAccess);
        return HaldenQueryError(Case::serverError, error.reason);
    } catch (const Support::DecodingError& e) {
        return HaldenQueryError(Case::dataDecodingError, e.localizedDescription());
    } catch (const Support::Error& e) {
        return HaldenQueryError(Case::dataDecodingError, e.what());
    }
}

HTTPResponseStatus::CheckResult HTTPResponseStatus::check(const HTTPResponse& response) {
    // An empty failure body must not reach the JSON decoder: 400 without a body then yields
    // receivedHttpError with "Bad Request" and not a decoding error. An empty body of a success is
    // passed on as it is, so 204 returns empty data and not invalidData.
    const bool success = response.statusCode >= 200 && response.statusCode <= 299;
    if (!success && response.body.empty())
        return check(response.statusCode, std::nullopt);
    return check(response.statusCode, response.body);
}

} // namespace HaldenQuery
