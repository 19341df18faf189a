/*
 * Turns the failures of the remote-database code into one error type whose texts come from a
 * single constant table. The case's number indexes that table, and the constructor, the case name
 * and the alert title read it the same way, so table and enum have to keep the same order. The
 * payload cases form a block at the front, and comparing a case's number with payloadCaseCount
 * decides whether a payload is shown and stored. `convert` is the entry for foreign exceptions: it
 * sorts them by type and builds the matching case through the same constructor.
 */
#include "remote-client/query/HaldenQueryError.hpp"

#include <array>

#include "Support/core/coding/DecodingError.hpp"

namespace HaldenQuery {

namespace {

// One row per case, found by position alone; `name` is not compared with the enum anywhere here,
// so a row in the wrong place gives a case another case's texts.
struct CaseTexts {
    const char* name;
    // Prefixes end in a colon or a space because the payload is appended directly after them.
    const char* text; // the text form, or the prefix of a payload case
    const char* title; // nullptr: no alert title
};

// A new case needs its row at the same position as in the enum, and caseCount raised with it. Too
// many rows fail to compile, but too few do not: the missing ones are filled with null pointers,
// and building a string from such a `text` is undefined. A new payload case must also go before
// undefinedHost, with payloadCaseCount raised.
constexpr std::array<CaseTexts, HaldenQueryError::caseCount> texts{{
    {"unexpectedTokenContent", "Received token data could not be decoded: ", "Undefined token content"},
    {"failedBase64Encoding", "Failed base64 encoding of string ", "Base64 encoding failed"},
    {"failedJSONEncoding", "Failed JSON encoding: ", "Failed JSON encoding"},
    {"failedJSONDecoding", "JSON decoding failed: ", "JSON decoding failed"},
    {"undefinedRoute", "Undefined server route: ", "Undefined server route"},
    {"receivedHttpError", "Received HTTP error: ", "Failed to connect with database"},
    {"internalServerError", "Internal server error: ", "Internal serevr error"},
    {"serverError", "Server error: ", "Server Error"},
    {"dataDecodingError", "Data decoding error: ", "Data Decoding Error"},
    {"waveformUncompressionFailed", "Waveform uncompression failed: ", "Waveform uncompression failed"},
    {"waveformCompressionFailed", "Waveform compression failed: ", "Waveform compression failed"},
    {"packetDataUncompressionFailed", "Packet application data compression failed: ",
     "Packet application data compression failed"},
    {"packetDataCompressionFailed", "Packet application data uncompression failed: ",
     "Packet application data uncompression failed"},
    {"incorrectBlobLength", "Incorrect blob length: ", "Data size error"},
    {"undefinedRessource", "Undefined ressource: ", "Undefined Ressource"},
    {"undefinedInstrument", "Undefined instrument: ", "Undefined Instrument"},
    {"undefinedProperty", "Undefined property: ", "Undefined Property"},
    {"missingData", "Missing Data: ", "Missing data"},
    {"internalError", "Internal error: ", "Internal Error"},
    {"spiceError", "Spice Toolkit Error: ", "Spice Toolkit error"},
    {"processingError", "Data processing error: ", "Data processing error"},
    {"somethingWentWrong", "Something went wrong: ", "Something went wrong"},
    {"undefinedHost", "Undefined data base host", "No host provided"},
    {"undefinedUser", "Undefined data base user", "No user name provided!"},
    {"undefinedPassword", "Undefined user password", "No password provided!"},
    {"couldNotConnectToHost", "Could not connect to host", "Could not connect to the server"},
    {"invalidAccessTokenRequest", "Invalid authorization token request URL", "Invalid Access Token"},
    {"undefinedAccessToken", "Undefined access token", "Undefined access token"},
    {"tokenExpired", "Granted database access expired", "Granted database access expired"},
    {"invalidServerURL", "Invalid Server URL", "Invalid server URL!"},
    {"failedToBuildRequest", "Failed to build URL request", "Failed to build request"},
    {"invalidServerResponse", "Invalid HTTP server response", "Invalid server response"},
    {"unauthorizedServerAccess", "Anauthorized Server Access", "Incorrect user name or password"},
    {"serviceUnavailable", "Service unavailable", "Service unavailable"},
    {"badGateway", "Bad gateway", "Bad gateway"},
    {"notFound", "Not found", "Not Found"},
    {"invalidData", "Invalid Data", "Invalid data"},
    {"timeConversionError", "SCLK conversion error", "Time conversion error"},
    {"incorrectFilter", "Incorrect data filter", "Incorrect filter"},
    {"noDataForExport", "No event data selected for export", "No data for export"},
    {"noMatchingData", "Found no data matching the query parameters.", "Found no data matching the query parameters!"},
    {"disposed", "Operation got disposed", nullptr},
    {"userCancelled", "The operation was cancelled", "The operation was cancelled"},
}};

// undefinedRoute has number 4, below 22, so with the payload "/x" it gives "Undefined server
// route: /x"; notFound has number 35 and gives "Not found" whatever payload is passed.
std::string describe(HaldenQueryError::Case c, const std::string& payload) {
    std::string text = texts[size_t(c)].text;
    if (int(c) < HaldenQueryError::payloadCaseCount)
        text += payload;
    return text;
}

} // namespace

// The pointer refers to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* caseName(HaldenQueryError::Case c) { return texts[size_t(c)].name; }

// The base class is initialised before the members, so `describe` has read the payload by the time
// it is moved into payload_. A payload given to a case without one is dropped, which keeps
// payload_ empty for those cases; the instrument is kept as given, whatever the case.
HaldenQueryError::HaldenQueryError(Case c, std::string payload, std::optional<Support::UUID> instrument)
    : Support::Error(texts[size_t(c)].name, describe(c, payload)), case_(c),
      payload_(int(c) < payloadCaseCount ? std::move(payload) : std::string()), instrument_(instrument) {}

std::optional<std::string> HaldenQueryError::alertTitle() const {
    // Only disposed has a null title in the table, so it is the one case that yields no title.
    if (const char* title = texts[size_t(case_)].title)
        return std::string(title);
    return std::nullopt;
}

std::optional<std::string> HaldenQueryError::alertMessage() const {
    // The case decides, not the text: a payload case built without a text returns an empty string
    // rather than nullopt.
    if (hasPayload())
        return payload_;
    return std::nullopt;
}

// `error` must hold an exception, since rethrowing a null exception_ptr is undefined. Rethrowing
// inside the try block is what lets the handlers pick by dynamic type; they are tried from top to
// bottom, so the specific types have to stay above std::exception.
HaldenQueryError HaldenQueryError::convert(std::exception_ptr error, const std::string& typeName) {
    try {
        std::rethrow_exception(error);
    } catch (const HaldenQueryError& e) {
        // An error that is already of this type comes back as a copy with its case, payload and
        // instrument, so converting twice adds no second wrapping.
        return e;
    } catch (const Support::DecodingError& e) {
        const std::string context = e.debugDescription();
        // With the type name "data" every decoding text begins "Failed to decode data".
        const std::string head = "Failed to decode " + typeName;
        using Kind = Support::DecodingError::Kind;
        switch (e.kind()) {
        case Kind::typeMismatch:
            return HaldenQueryError(Case::failedJSONDecoding, head + " due to type mismatch \u2013 " + context);
        case Kind::valueNotFound:
            return HaldenQueryError(Case::failedJSONDecoding,
                                    head + " due to missing " + e.type() + " value \u2013 " + context);
        case Kind::keyNotFound:
            // The key is optional; without one the quotes in the text stay empty.
            return HaldenQueryError(Case::failedJSONDecoding, head + " due to missing key '" +
                                                                  (e.key() ? e.key()->stringValue() : std::string()) +
                                                                  "' not found \u2013 " + context);
        case Kind::dataCorrupted:
            return HaldenQueryError(Case::failedJSONDecoding,
                                    head + " because it appears to be invalid JSON \u2013 " + context);
        }
        // Reached only if the kind is none of the four above; it keeps the function returning a
        // value for a kind added later.
        return HaldenQueryError(Case::failedJSONDecoding, head + " - " + e.what());
    } catch (const URLError& e) {
        // Code -1004 has a case of its own and loses its description, as that case carries no
        // payload. Other codes, such as -1001, end in somethingWentWrong with number and
        // description in the payload.
        if (e.code() == URLError::cannotConnectToHost)
            return HaldenQueryError(Case::couldNotConnectToHost);
        return HaldenQueryError(Case::somethingWentWrong,
                                "Unndefined NSURL error code " + std::to_string(e.code()) + ":  " + e.what());
    } catch (const std::exception& e) {
        return HaldenQueryError(Case::somethingWentWrong, std::string("Wrong error type: ") + e.what());
    } catch (...) {
        // Catches thrown values not derived from std::exception, which have no text to pass on.
        return HaldenQueryError(Case::somethingWentWrong, "Wrong error type: unknown error");
    }
}

} // namespace HaldenQuery
