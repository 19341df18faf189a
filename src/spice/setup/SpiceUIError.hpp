#pragma once
// The one error of loading and unloading a project's kernel set: what failed,
// in the message text, and for the three cases of a failed toolkit call the
// wrapper's SpiceError as it was thrown. It has no text of its own for the
// user: what() is the generic "couldn't be completed" text with its domain
// "SpiceUI.SpiceUIError" and the case's position as code.

#include <optional>
#include <string>

#include "Support/core/errors/Error.hpp"
#include "spice/SpiceError.hpp"

namespace Spice {

class SpiceUIError : public Support::Error {
  public:
    enum class Case { spiceError, loadingError, unloadingError, undefinedKernel, kernelDoesNotExist };

    static constexpr const char* errorDomain = "SpiceUI.SpiceUIError";

    static SpiceUIError spiceError(std::string message, SpiceError error);
    static SpiceUIError loadingError(std::string message, SpiceError error);
    static SpiceUIError unloadingError(std::string message, SpiceError error);
    static SpiceUIError undefinedKernel(std::string message);
    static SpiceUIError kernelDoesNotExist(std::string message);

    Case kind() const { return kind_; }
    const std::string& message() const { return message_; }
    // The failed toolkit call of spiceError, loadingError and unloadingError.
    const std::optional<SpiceError>& spiceError() const { return spiceError_; }
    int errorCode() const { return int(kind_); }

  private:
    SpiceUIError(Case kind, std::string message, std::optional<SpiceError> error);
    Case kind_;
    std::string message_;
    std::optional<SpiceError> spiceError_;
};

} // namespace Spice
