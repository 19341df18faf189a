#pragma once
// The one error of the resource fetch: its case, the text or the error it
// carries, and its description (errorDescription), which becomes the fetch
// window's status line. A carried error contributes its own description, so
// nested fetch errors chain their prefixes.

#include <exception>
#include <string>

#include "Support/core/errors/Error.hpp"

namespace Corvale {

class FetchResourcesError : public Support::Error {
  public:
    enum class Case {
        somethingWentWrong,
        dataDecodingError,
        decodingError,
        failedJSONDecoding,
        failedJSONEncoding,
        internalServerError,
        receivedHttpError,
        serverError,
        urlSessionError,
        failedWrite,
        badDestination,
        badSource,
        wrongResponseType,
        badResponse,
        invalidServerResponse,
        couldNotConnectToHost,
        invalidData,
        serviceUnavailable,
        badGateway,
        notFound,
        unauthorizedServerAccess,
    };

    // A case with a text payload (somethingWentWrong to serverError).
    static FetchResourcesError withText(Case c, const std::string& text);
    // A case that carries an error (decodingError, urlSessionError, failedWrite).
    static FetchResourcesError wrapping(Case c, std::exception_ptr error);
    // A case without payload.
    explicit FetchResourcesError(Case c);

    Case errorCase() const { return case_; }
    const std::string& text() const { return text_; }
    std::exception_ptr underlyingError() const { return underlying_; }
    std::string errorDescription() const { return what(); }

    // Any error as a fetch error; `name` says what was being decoded. A fetch
    // error stays as it is, a JSON error becomes failedJSONDecoding, a URL
    // error couldNotConnectToHost (-1004) or somethingWentWrong.
    static FetchResourcesError from(std::exception_ptr error, const std::string& name);

  private:
    FetchResourcesError(Case c, std::string text, std::exception_ptr underlying, const std::string& description);
    Case case_;
    std::string text_;
    std::exception_ptr underlying_;
};

// The description of any error: a fetch error's errorDescription, else what().
std::string localizedDescription(std::exception_ptr error);

// A plain error of a domain and code without further information, as the
// fetch reports an empty file list or a digest mismatch.
class DomainError : public Support::Error {
  public:
    DomainError(std::string domain, int code);
    const std::string& domain() const { return domain_; }
    int code() const { return code_; }

  private:
    std::string domain_;
    int code_;
};

} // namespace Corvale
