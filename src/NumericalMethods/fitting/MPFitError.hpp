#pragma once
// Why a fit of `MPFit` failed. Every case carries a message; an input check
// also names the offending parameter. what() is the case's description
// ("Improper input parameters"), message() the text of this failure.

#include <memory>
#include <string>

#include "Support/core/errors/Error.hpp"

namespace NumericalMethods {

class ParameterInfo;

class MPFitError : public Support::Error {
public:
    enum class Case { fatal, failedInfiniteParameter, failedError, failedImproperInputParameters, canceled };

    MPFitError(Case errorCase, std::string message, std::shared_ptr<ParameterInfo> parameter = nullptr);

    static std::string description(Case errorCase);
    static std::string caseName(Case errorCase);

    Case errorCase() const noexcept { return case_; }
    const std::string& message() const noexcept { return message_; }
    // The parameter an input check refused, when it names one.
    const std::shared_ptr<ParameterInfo>& parameter() const noexcept { return parameter_; }

private:
    Case case_;
    std::string message_;
    std::shared_ptr<ParameterInfo> parameter_;
};

} // namespace NumericalMethods
