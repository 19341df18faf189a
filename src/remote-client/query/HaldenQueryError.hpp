#pragma once
// The one error of the remote-database client: 43 cases, the first 22 with a
// text (undefinedInstrument also with an optional UUID, shown nowhere), each
// with its text form and its alert title and message. Two errors are equal
// when they are the same case, whatever their payloads. `convert` turns any
// exception into one of them (decoding errors with the decoded type's name,
// transport errors by their code).

#include <exception>
#include <optional>
#include <string>

#include "Support/core/errors/Error.hpp"
#include "Support/core/values/UUID.hpp"

namespace HaldenQuery {

class HaldenQueryError : public Support::Error {
  public:
    enum class Case {
        unexpectedTokenContent, failedBase64Encoding, failedJSONEncoding, failedJSONDecoding, undefinedRoute,
        receivedHttpError, internalServerError, serverError, dataDecodingError, waveformUncompressionFailed,
        waveformCompressionFailed, packetDataUncompressionFailed, packetDataCompressionFailed, incorrectBlobLength,
        undefinedRessource, undefinedInstrument, undefinedProperty, missingData, internalError, spiceError,
        processingError, somethingWentWrong,
        undefinedHost, undefinedUser, undefinedPassword, couldNotConnectToHost, invalidAccessTokenRequest,
        undefinedAccessToken, tokenExpired, invalidServerURL, failedToBuildRequest, invalidServerResponse,
        unauthorizedServerAccess, serviceUnavailable, badGateway, notFound, invalidData, timeConversionError,
        incorrectFilter, noDataForExport, noMatchingData, disposed, userCancelled,
    };
    static constexpr int caseCount = 43;
    static constexpr int payloadCaseCount = 22;

    // A case without payload, or a payload case with its text.
    explicit HaldenQueryError(Case c, std::string payload = {}, std::optional<Support::UUID> instrument = {});

    Case errorCase() const { return case_; }
    bool hasPayload() const { return int(case_) < payloadCaseCount; }
    const std::string& payload() const { return payload_; }
    const std::optional<Support::UUID>& instrument() const { return instrument_; }

    std::optional<std::string> alertTitle() const;
    std::optional<std::string> alertMessage() const;

    friend bool operator==(const HaldenQueryError& a, const HaldenQueryError& b) { return a.case_ == b.case_; }

    // Any error as a HaldenQueryError; `typeName` names what was being decoded ("data").
    static HaldenQueryError convert(std::exception_ptr error, const std::string& typeName);

  private:
    Case case_;
    std::string payload_;
    std::optional<Support::UUID> instrument_;
};

// The case name as written in the code ("notFound").
const char* caseName(HaldenQueryError::Case c);

// A failure of the transport below HTTP (connection, name lookup, TLS,
// time-out, cancellation), with the URL-loading code the rest of the system
// knows: -1004 no connection, -1001 time-out, -1003 unknown host, -1200 TLS,
// -1202 untrusted or unverifiable certificate, -1103 answer too large, -999
// cancelled, -1 anything else.
class URLError : public Support::Error {
  public:
    enum Code : int {
        unknown = -1,
        cancelled = -999,
        timedOut = -1001,
        cannotFindHost = -1003,
        cannotConnectToHost = -1004,
        dataLengthExceedsMaximum = -1103,
        secureConnectionFailed = -1200,
        serverCertificateUntrusted = -1202,
    };
    URLError(int code, const std::string& localizedDescription)
        : Support::Error("URLError", localizedDescription), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

} // namespace HaldenQuery
