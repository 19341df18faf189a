/*
 * Builds the library's error values from a case and an optional message. Each static factory
 * passes its case to the private constructor, which hands the case name and a readable text to the
 * base class and keeps the case and raw message for callers to inspect. Cases without a payload
 * get a fixed text here, while message() stays empty for them, so equality between two such errors
 * rests on the case alone.
 */
#include "NumericalMethods/NumericsError.hpp"

namespace NumericalMethods {

namespace {

const char* nameOf(NumericsError::Case errorCase) {
    switch (errorCase) {
    case NumericsError::Case::invalidArgument: return "invalidArgument";
    case NumericsError::Case::overflow: return "overflow";
    case NumericsError::Case::didNotConverge: return "didNotConverge";
    case NumericsError::Case::polyInterpolationError: return "polyInterpolationError";
    case NumericsError::Case::rombergQuadratureError: return "rombergQuadratureError";
    case NumericsError::Case::choleskyDecompositionError: return "choleskyDecompositionError";
    case NumericsError::Case::gaussianMixModeError: return "gaussianMixModeError";
    case NumericsError::Case::wrongDimensionsError: return "wrongDimensionsError";
    }
    // Reached only by a value outside the enumeration. Without a default label, compilers can warn
    // when a new case is not handled above.
    return "unknown";
}

// Log texts for the cases that carry no message of their own.
std::string describe(NumericsError::Case errorCase, const std::string& message) {
    switch (errorCase) {
    case NumericsError::Case::invalidArgument:
    case NumericsError::Case::overflow:
    // These three show the caller's text unchanged; the cases below ignore message, which their
    // factories leave empty.
    case NumericsError::Case::didNotConverge: return message;
    case NumericsError::Case::polyInterpolationError:
        return "Polynomial interpolation failed: two abscissae coincide";
    case NumericsError::Case::rombergQuadratureError:
        return "Romberg quadrature did not converge";
    case NumericsError::Case::choleskyDecompositionError:
        return "Cholesky decomposition failed: matrix is not positive definite";
    case NumericsError::Case::gaussianMixModeError:
        return "Gaussian mixture: nothing to normalise";
    case NumericsError::Case::wrongDimensionsError: return "Array dimensions do not agree";
    }
    return message;
}

} // namespace

// The base class is initialised before the members, so describe reads the message while it is
// still whole; only afterwards is it moved into message_. A move in the base initialiser would
// leave message_ without the text.
NumericsError::NumericsError(Case errorCase, std::string message)
    : Support::Error(nameOf(errorCase), describe(errorCase, message)), case_(errorCase),
      message_(std::move(message)) {}

NumericsError NumericsError::invalidArgument(std::string message) {
    return {Case::invalidArgument, std::move(message)};
}
NumericsError NumericsError::overflow(std::string message) { return {Case::overflow, std::move(message)}; }
NumericsError NumericsError::didNotConverge(std::string message) {
    return {Case::didNotConverge, std::move(message)};
}
NumericsError NumericsError::polyInterpolationError() { return {Case::polyInterpolationError, {}}; }
NumericsError NumericsError::rombergQuadratureError() { return {Case::rombergQuadratureError, {}}; }
NumericsError NumericsError::choleskyDecompositionError() { return {Case::choleskyDecompositionError, {}}; }
NumericsError NumericsError::gaussianMixModeError() { return {Case::gaussianMixModeError, {}}; }
NumericsError NumericsError::wrongDimensionsError() { return {Case::wrongDimensionsError, {}}; }

} // namespace NumericalMethods
