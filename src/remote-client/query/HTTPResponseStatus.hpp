#pragma once
// HTTP status codes with their reason phrases, and `check`, which turns the
// service's answer into its body or a HaldenQueryError (from the status and
// the service's error body {"reason": ...}). `FetchHTTPResponseStatus` is the
// same table for the download of the application's resources.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "Support/core/coding/CodingValue.hpp"
#include "remote-client/query/HaldenHTTPClient.hpp"
#include "remote-client/query/HaldenQueryError.hpp"

namespace HaldenQuery {

class HTTPResponseStatus {
  public:
    // A code of the table gives its case (the phrase is dropped); any other
    // code a custom status with the given phrase.
    explicit HTTPResponseStatus(int64_t statusCode, std::string reasonPhrase = {});

    int64_t code() const { return code_; }
    const std::string& reasonPhrase() const { return phrase_; }
    std::string description() const { return phrase_; }
    bool isCustom() const { return custom_; }
    // The case name of a table status ("notFound"), "custom" otherwise.
    std::string caseName() const;

    bool hasResponseBody() const;
    bool isInformational() const { return code_ >= 100 && code_ <= 199; }
    bool isSuccessful() const { return code_ >= 200 && code_ <= 299; }
    bool isRedirection() const { return code_ >= 300 && code_ <= 399; }
    bool isClientError() const { return code_ >= 400 && code_ <= 499; }
    bool isServerError() const { return code_ >= 500 && code_ <= 599; }

    friend bool operator==(const HTTPResponseStatus& a, const HTTPResponseStatus& b) {
        if (a.custom_ != b.custom_)
            return false;
        return a.custom_ ? a.code_ == b.code_ && a.phrase_ == b.phrase_ : a.code_ == b.code_;
    }

    using CheckResult = std::variant<Support::Data, HaldenQueryError>;
    // `statusCode` none: the answer was no HTTP response. Never throws.
    static CheckResult check(std::optional<int64_t> statusCode, const std::optional<Support::Data>& body);
    // An answer of the HTTP client; an empty body of a failure counts as none.
    static CheckResult check(const HTTPResponse& response);

  private:
    int64_t code_;
    std::string phrase_;
    bool custom_;
};

class FetchHTTPResponseStatus : public HTTPResponseStatus {
  public:
    using HTTPResponseStatus::HTTPResponseStatus;
};

} // namespace HaldenQuery
