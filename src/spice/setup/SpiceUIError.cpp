/*
 * Builds the error values for loading and unloading kernels. Each factory moves its arguments into
 * the one private constructor, which hands the base class a case name and a generic text and keeps
 * the caller's message apart. The two kernel-lookup cases carry no SpiceError, so code that reads
 * spiceError() must allow for an empty optional.
 */
#include "spice/setup/SpiceUIError.hpp"

namespace Spice {

namespace {

const char* nameOf(SpiceUIError::Case kind) {
    switch (kind) {
    case SpiceUIError::Case::spiceError:
        return "spiceError";
    case SpiceUIError::Case::loadingError:
        return "loadingError";
    case SpiceUIError::Case::unloadingError:
        return "unloadingError";
    case SpiceUIError::Case::undefinedKernel:
        return "undefinedKernel";
    case SpiceUIError::Case::kernelDoesNotExist:
        return "kernelDoesNotExist";
    }
    // Reached only by a value outside the enumeration. Without a default label, compilers can warn
    // when a new case is not handled here.
    return "";
}

std::string genericText(SpiceUIError::Case kind) {
    // The number is the enumerator's position: loadingError gives "(SpiceUI.SpiceUIError error
    // 1.)". Reordering the enumeration therefore changes the texts and codes.
    return std::string("The operation couldn’t be completed. (") + SpiceUIError::errorDomain + " error " +
           std::to_string(int(kind)) + ".)";
}

} // namespace

SpiceUIError::SpiceUIError(Case kind, std::string message, std::optional<SpiceError> error)
    : Support::Error(nameOf(kind), genericText(kind)), kind_(kind), message_(std::move(message)),
      spiceError_(std::move(error)) {}

SpiceUIError SpiceUIError::spiceError(std::string message, SpiceError error) {
    return SpiceUIError(Case::spiceError, std::move(message), std::move(error));
}
SpiceUIError SpiceUIError::loadingError(std::string message, SpiceError error) {
    return SpiceUIError(Case::loadingError, std::move(message), std::move(error));
}
SpiceUIError SpiceUIError::unloadingError(std::string message, SpiceError error) {
    return SpiceUIError(Case::unloadingError, std::move(message), std::move(error));
}
SpiceUIError SpiceUIError::undefinedKernel(std::string message) {
    return SpiceUIError(Case::undefinedKernel, std::move(message), std::nullopt);
}
SpiceUIError SpiceUIError::kernelDoesNotExist(std::string message) {
    return SpiceUIError(Case::kernelDoesNotExist, std::move(message), std::nullopt);
}

} // namespace Spice
