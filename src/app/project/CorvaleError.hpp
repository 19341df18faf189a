#pragma once
// The error of the extraction caches (commands, housekeeping, command
// history): a failed channel or command extraction with the cause's text, an
// unknown error with its text, a failed JSON conversion, a cancelled task.
// `from` turns any error into one, `message` gives the text a cause shows.

#include <exception>
#include <string>

#include "Support/core/errors/Error.hpp"

namespace Corvale {

class CorvaleError : public Support::Error {
  public:
    enum class Case {
        channelExtractionFailed,
        commandExtractionFailed,
        unknown,
        jsonConversionError,
        cancellationError
    };

    explicit CorvaleError(Case errorCase, std::string text = {});

    Case errorCase() const { return case_; }
    const std::string& text() const { return text_; }

    // A CorvaleError as it is; any other error `unknown` with its description.
    static CorvaleError from(const std::exception& error);
    static CorvaleError from(const std::exception_ptr& error);
    // The text of a cause: the error's own description.
    static std::string message(const std::exception& error);

    friend bool operator==(const CorvaleError& a, const CorvaleError& b) {
        return a.case_ == b.case_ && a.text_ == b.text_;
    }

  private:
    Case case_;
    std::string text_;
};

} // namespace Corvale
