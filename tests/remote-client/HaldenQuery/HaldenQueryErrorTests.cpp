/*
 * Checks the texts an error shows, how errors compare, and how foreign exceptions become errors.
 * The first two tests build errors directly, while the conversion test passes exceptions, thrown
 * by a JSON decoder or made on the spot, through `convert` and looks at the resulting case and
 * payload. Since equality ignores the payload, the conversion checks read case and payload
 * separately.
 */
#include <gtest/gtest.h>

#include "Support/core/coding/JSONDecoder.hpp"
#include "remote-client/query/HaldenQueryError.hpp"
#include "remote-model/AccessTokenDTO.hpp"

using namespace HaldenQuery;
using Case = HaldenQueryError::Case;

TEST(HaldenQueryError, TextsAndAlerts) {
    // One error with its description and its alert. An empty optional means that the alert has no
    // such part, which differs from an empty text.
    struct Row {
        HaldenQueryError error;
        const char* text;
        std::optional<std::string> title;
        std::optional<std::string> message;
    };
    // Texts are compared whole. Where a case carries a payload, it ends the description and
    // becomes the alert message: "x" gives "Server error: x" and the message "x". The UUID given
    // with `undefinedInstrument` shows up in none of the texts.
    const Row rows[] = {
        {HaldenQueryError(Case::serverError, "x"), "Server error: x", "Server Error", "x"},
        {HaldenQueryError(Case::internalServerError, "y"), "Internal server error: y", "Internal serevr error", "y"},
        {HaldenQueryError(Case::packetDataUncompressionFailed, "z"), "Packet application data compression failed: z",
         "Packet application data compression failed", "z"},
        {HaldenQueryError(Case::packetDataCompressionFailed, "z"), "Packet application data uncompression failed: z",
         "Packet application data uncompression failed", "z"},
        {HaldenQueryError(Case::undefinedInstrument, "Tavo", Support::UUID()), "Undefined instrument: Tavo",
         "Undefined Instrument", "Tavo"},
        {HaldenQueryError(Case::somethingWentWrong, "w"), "Something went wrong: w", "Something went wrong", "w"},
        {HaldenQueryError(Case::unauthorizedServerAccess), "Anauthorized Server Access",
         "Incorrect user name or password", std::nullopt},
        {HaldenQueryError(Case::notFound), "Not found", "Not Found", std::nullopt},
        {HaldenQueryError(Case::timeConversionError), "SCLK conversion error", "Time conversion error", std::nullopt},
        {HaldenQueryError(Case::noMatchingData), "Found no data matching the query parameters.",
         "Found no data matching the query parameters!", std::nullopt},
        {HaldenQueryError(Case::disposed), "Operation got disposed", std::nullopt, std::nullopt},
        {HaldenQueryError(Case::userCancelled), "The operation was cancelled", "The operation was cancelled",
         std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.error.description(), row.text);
        EXPECT_EQ(row.error.alertTitle(), row.title);
        EXPECT_EQ(row.error.alertMessage(), row.message);
    }
    // Every case has a name and a text; only `disposed` lacks a title.
    for (int i = 0; i < HaldenQueryError::caseCount; ++i) {
        // The payload "p" is passed to each case, also to those that have no use for it; they must
        // still report no alert message.
        const HaldenQueryError error(Case(i), "p");
        EXPECT_EQ(error.caseName(), caseName(Case(i)));
        EXPECT_EQ(error.alertTitle().has_value(), Case(i) != Case::disposed) << caseName(Case(i));
        // Relies on the enum's order: cases with a payload come first, numbered from 0 to
        // `payloadCaseCount - 1`. A payload case added behind the others would fail here.
        EXPECT_EQ(error.alertMessage().has_value(), i < HaldenQueryError::payloadCaseCount);
    }
}

TEST(HaldenQueryError, EqualityComparesCasesOnly) {
    EXPECT_EQ(HaldenQueryError(Case::failedJSONDecoding, "a"), HaldenQueryError(Case::failedJSONDecoding, "b"));
    EXPECT_NE(HaldenQueryError(Case::failedJSONDecoding, "a"), HaldenQueryError(Case::failedJSONEncoding, "a"));
    // The UUID is left out of the comparison as well, whether or not one was given.
    EXPECT_EQ(HaldenQueryError(Case::undefinedInstrument, "a", Support::UUID()),
              HaldenQueryError(Case::undefinedInstrument, "b"));
}

namespace {
// Turns a throw into a value. The pointer keeps the exception alive after the handler ends, so it
// can be passed to `convert` later; it is null if `f` does not throw.
template <typename F> std::exception_ptr caught(F&& f) {
    try {
        f();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}
} // namespace

TEST(HaldenQueryError, Conversions) {
    Support::JSONDecoder decoder;
    // The token's `expiresAt` is a number of milliseconds, so the decoder has to be told before it
    // reads one.
    decoder.dateDecodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    // Valid JSON without any of the token's keys; `accessToken` is the one the message names.
    const auto missingKey = HaldenQueryError::convert(
        caught([&] { decoder.decode<HaldenModels::AccessTokenDTO>(std::string_view(R"({"reason":"Unauthorized"})")); }),
        "data");
    EXPECT_EQ(missingKey.errorCase(), Case::failedJSONDecoding);
    // `rfind(text, 0) == 0` tests for a prefix. What follows the dash is left open, and is printed
    // if the check fails.
    EXPECT_EQ(missingKey.payload().rfind("Failed to decode data due to missing key 'accessToken' not found \u2013 ", 0), 0u)
        << missingKey.payload();
    const auto corrupted = HaldenQueryError::convert(
        caught([&] { decoder.decode<HaldenModels::AccessTokenDTO>(std::string_view("{not json")); }), "data");
    EXPECT_EQ(corrupted.payload().rfind("Failed to decode data because it appears to be invalid JSON \u2013 ", 0), 0u);
    // The date and the issuer are well formed here, so the number in place of the token text is
    // the sole mismatch.
    const auto mismatch = HaldenQueryError::convert(
        caught([&] {
            decoder.decode<HaldenModels::AccessTokenDTO>(
                std::string_view(R"({"accessToken":1,"expiresAt":0,"issuer":"i"})"));
        }),
        "data");
    EXPECT_EQ(mismatch.payload().rfind("Failed to decode data due to type mismatch \u2013 ", 0), 0u);

    // Code -1004 has a case of its own. Other codes, such as -1001 below, fall back to
    // `somethingWentWrong` and keep number and text in the payload.
    EXPECT_EQ(HaldenQueryError::convert(std::make_exception_ptr(URLError(-1004, "refused")), "data").errorCase(),
              Case::couldNotConnectToHost);
    const auto timeout = HaldenQueryError::convert(std::make_exception_ptr(URLError(-1001, "slow")), "data");
    EXPECT_EQ(timeout.errorCase(), Case::somethingWentWrong);
    EXPECT_EQ(timeout.payload(), "Unndefined NSURL error code -1001:  slow");
    const HaldenQueryError original(Case::badGateway);
    // An error that is already a HaldenQueryError keeps its case and is not wrapped again.
    EXPECT_EQ(HaldenQueryError::convert(std::make_exception_ptr(original), "data").errorCase(), Case::badGateway);
    // An exception of an unrelated type is reported by its `what()` text.
    EXPECT_EQ(HaldenQueryError::convert(std::make_exception_ptr(std::runtime_error("odd")), "data").payload(),
              "Wrong error type: odd");
}
