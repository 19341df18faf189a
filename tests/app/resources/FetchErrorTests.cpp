/*
 * Checks how an HTTP status with its body, or a caught exception, becomes either data or an error
 * with a text for the user. The status table runs each pair through `check` and looks at which
 * alternative of the result is held. The remaining tests build errors directly: wrapped errors put
 * their prefixes before the inner text, and foreign exceptions are sorted into cases by type and
 * code.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/resources/FetchHTTPResponseStatus.hpp"
#include "app/resources/FetchResourcesError.hpp"
#include "remote-client/query/HaldenQueryError.hpp"

using namespace Corvale;
using C = FetchResourcesError::Case;

namespace {

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A set `successBody` selects the success branch of the test, and `errorText` is then ignored.
struct StatusCase {
    // Empty when there was no HTTP response at all.
    std::optional<int64_t> status;
    std::optional<std::string> body;
    std::optional<std::string> successBody; // the body a success gives
    std::string errorText;                  // else the error's text (a prefix when it ends in ": ")
};

TEST(FetchHTTPResponseStatusCheck, StatusesAndBodies) {
    // Some rows come in pairs that differ in one point. A 204 with an empty body succeeds, but a
    // 200 without a body is "Invalid Data". The reason of a 401 is compared with case:
    // "Unauthorized" has its own text, "unauthorized" is passed on as a server error.
    const std::vector<StatusCase> cases{
        {std::nullopt, "x", std::nullopt, "Invalid HTTP server response"},
        {204, "", "", ""},
        {226, "a", "a", ""},
        {299, "b", "b", ""},
        {200, std::nullopt, std::nullopt, "Invalid Data"},
        {401, R"({"reason":"Unauthorized"})", std::nullopt, "Anauthorized Server Access"},
        {401, R"({"reason":"unauthorized"})", std::nullopt, "Server error: unauthorized"},
        {404, "anything", std::nullopt, "Not found"},
        {500, "anything", std::nullopt, "Internal server error: Don't know yet"},
        {502, std::nullopt, std::nullopt, "Bad gateway"},
        {503, std::nullopt, std::nullopt, "Service unavailable"},
        {418, "not json", std::nullopt, "Data decoding error: "},
        {599, std::nullopt, std::nullopt, "Received HTTP error: "},
        {403, std::nullopt, std::nullopt, "Received HTTP error: Forbidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status ? std::to_string(*c.status) : "none");
        std::optional<std::vector<uint8_t>> body;
        // Keeps an absent body apart from an empty one, as the two lead to different results.
        if (c.body) body = bytes(*c.body);
        const auto result = FetchHTTPResponseStatus::check(c.status, body);
        if (c.successBody) {
            ASSERT_TRUE(std::holds_alternative<std::vector<uint8_t>>(result));
            EXPECT_EQ(std::get<std::vector<uint8_t>>(result), bytes(*c.successBody));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<FetchResourcesError>(result));
        const std::string text = std::get<FetchResourcesError>(result).errorDescription();
        // Texts ending in ": " go on with wording that is not fixed here and are compared as
        // prefixes. "Received HTTP error: " is excepted because for status 599 it is the complete
        // text; as a prefix it would also accept any name after it.
        if (c.errorText.ends_with(": ") && c.errorText != "Received HTTP error: ")
            EXPECT_EQ(text.substr(0, c.errorText.size()), c.errorText) << text;
        else
            EXPECT_EQ(text, c.errorText);
    }
}

TEST(FetchHTTPResponseStatusCheck, CustomStatusesAreNotStandardOnes) {
    // 599 has no standard name, so the given text is part of its identity. 404 has one, and its
    // text is ignored.
    EXPECT_FALSE(FetchHTTPResponseStatus(599, "Custom") == FetchHTTPResponseStatus(599, "Other"));
    EXPECT_TRUE(FetchHTTPResponseStatus(404, "anything") == FetchHTTPResponseStatus(404, ""));
    EXPECT_EQ(FetchHTTPResponseStatus(418, "").description(), "I'm a teapot");
}

TEST(FetchResourcesErrorText, NestedErrorsChainTheirPrefixes) {
    // Two wrappings in `failedWrite` print the prefix twice, with the innermost error's text and
    // code at the end.
    const auto inner =
        FetchResourcesError::wrapping(C::failedWrite, std::make_exception_ptr(DomainError("Hash mismatch for a", 0)));
    const auto outer = FetchResourcesError::wrapping(C::failedWrite, std::make_exception_ptr(inner));
    EXPECT_EQ(outer.errorDescription(), "Failed to write temporary files: Failed to write temporary files: "
                                        "The operation couldn’t be completed. (Hash mismatch for a error 0.)");
    // Unlike `failedWrite`, `urlSessionError` adds no prefix and shows the inner error's text as
    // it is.
    EXPECT_EQ(
        FetchResourcesError::wrapping(C::urlSessionError, std::make_exception_ptr(FetchResourcesError(C::badResponse)))
            .errorDescription(),
        "Server returned an unsuccessful response.");
    EXPECT_EQ(FetchResourcesError(C::unauthorizedServerAccess).caseName(), "unauthorizedServerAccess");
}

TEST(FetchResourcesErrorText, FromOtherErrors) {
    using HaldenQuery::URLError;
    // Code -1004 has a case of its own; -1001 does not and falls into the general text, which
    // carries the code and the message.
    EXPECT_EQ(FetchResourcesError::from(std::make_exception_ptr(URLError(-1004, "no")), "data").errorCase(),
              C::couldNotConnectToHost);
    EXPECT_EQ(
        FetchResourcesError::from(std::make_exception_ptr(URLError(-1001, "timed out")), "data").errorDescription(),
        "Something went wrong: Unndefined NSURL error code -1001:  timed out");
    EXPECT_EQ(FetchResourcesError::from(std::make_exception_ptr(std::runtime_error("odd")), "data").errorDescription(),
              "Something went wrong: Wrong error type: odd");
    // An error that already has the right type keeps its case instead of being wrapped again.
    const auto same = FetchResourcesError(C::notFound);
    EXPECT_EQ(FetchResourcesError::from(std::make_exception_ptr(same), "data").errorCase(), C::notFound);
    try {
        (void)nlohmann::json::parse("{");
    } catch (...) {
        // `std::current_exception` gives the parse error only while it is being handled, so the
        // conversion has to happen inside the handler.
        const auto e = FetchResourcesError::from(std::current_exception(), "data");
        EXPECT_EQ(e.errorCase(), C::failedJSONDecoding);
        // `rfind` from position 0 tests for a prefix; what follows it is the JSON library's own
        // wording.
        EXPECT_EQ(e.errorDescription().rfind(
                      "JSON decoding failed: Failed to decode data because it appears to be invalid JSON – ", 0),
                  0u);
    }
}

} // namespace
