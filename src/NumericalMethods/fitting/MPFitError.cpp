/*
 * Builds the exception of a failed fit from its case: the base class receives the fixed name and
 * description of the case, while the message of the particular failure and the optional parameter
 * are kept beside them.
 */
#include "NumericalMethods/fitting/MPFitError.hpp"

namespace NumericalMethods {

MPFitError::MPFitError(Case errorCase, std::string message, std::shared_ptr<ParameterInfo> parameter)
    : Support::Error(caseName(errorCase), description(errorCase)), case_(errorCase), message_(std::move(message)),
      parameter_(std::move(parameter)) {}

std::string MPFitError::description(Case errorCase) {
    switch (errorCase) {
    case Case::fatal: return "Fatal error";
    case Case::failedInfiniteParameter: return "Failed due to infinite parameter";
    case Case::failedError: return "Method failed";
    case Case::failedImproperInputParameters: return "Improper input parameters";
    case Case::canceled: return "Canceled fit";
    }
    // Reached only for a value outside the enumerators; it is then described like a fatal error,
    // matching caseName.
    return "Fatal error";
}

std::string MPFitError::caseName(Case errorCase) {
    switch (errorCase) {
    case Case::fatal: return "fatal";
    case Case::failedInfiniteParameter: return "failedInfiniteParameter";
    case Case::failedError: return "failedError";
    case Case::failedImproperInputParameters: return "failedImproperInputParameters";
    case Case::canceled: return "canceled";
    }
    return "fatal";
}

} // namespace NumericalMethods
