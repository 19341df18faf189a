/*
 * Builds the fetch errors and their descriptions. The factories and the payload-free constructor
 * all end in the private constructor, after joining the case's prefix with a text or with the
 * description of a carried error. from() maps foreign exceptions onto these cases, so callers can
 * handle a single type.
 */
#include "app/resources/FetchResourcesError.hpp"

#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "remote-client/query/HaldenQueryError.hpp"

namespace Corvale {
namespace {

using C = FetchResourcesError::Case;

// Indexed by the numeric value of Case, so order and count must follow the enum. A case added
// there needs its name at the same position here, or the lookup gives a wrong name or runs past
// the end.
constexpr std::array<std::string_view, 21> caseNames{
    "somethingWentWrong",      "dataDecodingError", "decodingError",      "failedJSONDecoding", "failedJSONEncoding",
    "internalServerError",     "receivedHttpError", "serverError",        "urlSessionError",    "failedWrite",
    "badDestination",          "badSource",         "wrongResponseType",  "badResponse",        "invalidServerResponse",
    "couldNotConnectToHost",   "invalidData",       "serviceUnavailable", "badGateway",         "notFound",
    "unauthorizedServerAccess"};

// Prefixes that expect a payload end in a colon and a blank; the others are whole messages.
// urlSessionError has an empty one, so the carried error's description appears unaltered.
std::string_view prefix(C c) {
    switch (c) {
    case C::somethingWentWrong:
        return "Something went wrong: ";
    case C::dataDecodingError:
        return "Data decoding error: ";
    case C::decodingError:
        return "Failed to decode the data: ";
    case C::failedJSONDecoding:
        return "JSON decoding failed: ";
    case C::failedJSONEncoding:
        return "Failed JSON encoding: ";
    case C::internalServerError:
        return "Internal server error: ";
    case C::receivedHttpError:
        return "Received HTTP error: ";
    case C::serverError:
        return "Server error: ";
    case C::urlSessionError:
        return "";
    case C::failedWrite:
        return "Failed to write temporary files: ";
    case C::badDestination:
        return "The destination is invalid or not writable.";
    case C::badSource:
        return "The source is invalid or not readable.";
    case C::wrongResponseType:
        return "Received a non-HTTP response.";
    case C::badResponse:
        return "Server returned an unsuccessful response.";
    case C::invalidServerResponse:
        return "Invalid HTTP server response";
    case C::couldNotConnectToHost:
        return "Could not connect to host";
    case C::invalidData:
        return "Invalid Data";
    case C::serviceUnavailable:
        return "Service unavailable";
    case C::badGateway:
        return "Bad gateway";
    case C::notFound:
        return "Not found";
    case C::unauthorizedServerAccess:
        return "Anauthorized Server Access";
    }
    return "";
}

} // namespace

std::string localizedDescription(std::exception_ptr error) {
    // A null pointer must be caught here, because rethrowing it is undefined behaviour.
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

FetchResourcesError::FetchResourcesError(Case c, std::string text, std::exception_ptr underlying,
                                         const std::string& description)
    : Support::Error(std::string(caseNames[size_t(c)]), description), case_(c), text_(std::move(text)),
      underlying_(std::move(underlying)) {}

FetchResourcesError::FetchResourcesError(Case c) : FetchResourcesError(c, {}, {}, std::string(prefix(c))) {}

FetchResourcesError FetchResourcesError::withText(Case c, const std::string& text) {
    return FetchResourcesError(c, text, {}, std::string(prefix(c)) + text);
}

// The carried error is kept and its description appended, while text() stays empty. failedWrite
// around badDestination reads "Failed to write temporary files: The destination is invalid or not
// writable."
FetchResourcesError FetchResourcesError::wrapping(Case c, std::exception_ptr error) {
    return FetchResourcesError(c, {}, error, std::string(prefix(c)) + localizedDescription(error));
}

// Rethrows the error to sort it by type, so the pointer must not be null. The specific handlers
// have to stand before the std::exception one, which would otherwise take the JSON errors too.
FetchResourcesError FetchResourcesError::from(std::exception_ptr error, const std::string& name) {
    try {
        std::rethrow_exception(error);
    } catch (const FetchResourcesError& e) {
        return e;
    } catch (const nlohmann::json::type_error& e) {
        return withText(C::failedJSONDecoding, "Failed to decode " + name + " due to type mismatch – " + e.what());
    } catch (const nlohmann::json::out_of_range& e) {
        return withText(C::failedJSONDecoding, "Failed to decode " + name + " due to missing key '" +
                                                   std::string(e.what()) + "' not found – " + e.what());
    } catch (const nlohmann::json::parse_error& e) {
        return withText(C::failedJSONDecoding,
                        "Failed to decode " + name + " because it appears to be invalid JSON – " + e.what());
    } catch (const HaldenQuery::URLError& e) {
        // Only this code has a case of its own; other URL errors keep their number and message in
        // the text.
        if (e.code() == HaldenQuery::URLError::cannotConnectToHost)
            return FetchResourcesError(C::couldNotConnectToHost);
        return withText(C::somethingWentWrong,
                        "Unndefined NSURL error code " + std::to_string(e.code()) + ":  " + e.what());
    } catch (const std::exception& e) {
        // Also takes the JSON library's remaining exception types, such as invalid_iterator and
        // other_error.
        return withText(C::somethingWentWrong, std::string("Wrong error type: ") + e.what());
    } catch (...) {
        return withText(C::somethingWentWrong, "Wrong error type: unknown error");
    }
}

// The base is initialised before the members, so the message is built while domain still holds its
// text; only then is it moved. Domain "Files" with code 3 ends in "(Files error 3.)".
DomainError::DomainError(std::string domain, int code)
    : Support::Error("DomainError",
                     "The operation couldn’t be completed. (" + domain + " error " + std::to_string(code) + ".)"),
      domain_(std::move(domain)), code_(code) {}

} // namespace Corvale
