#pragma once
// The numerical library's one error type for failures that are not fitter
// failures: invalid arguments, exact integers that overflow, iterations that do
// not converge and the named failures of interpolation, quadrature, Cholesky
// factorisation and Gaussian mixtures.

#include <string>

#include "Support/core/errors/Error.hpp"

namespace NumericalMethods {

class NumericsError : public Support::Error {
public:
    enum class Case {
        invalidArgument,
        overflow,
        didNotConverge,
        polyInterpolationError,
        rombergQuadratureError,
        choleskyDecompositionError,
        gaussianMixModeError,
        wrongDimensionsError,
    };

    static NumericsError invalidArgument(std::string message);
    static NumericsError overflow(std::string message);
    static NumericsError didNotConverge(std::string message);
    static NumericsError polyInterpolationError();
    static NumericsError rombergQuadratureError();
    static NumericsError choleskyDecompositionError();
    static NumericsError gaussianMixModeError();
    static NumericsError wrongDimensionsError();

    Case errorCase() const noexcept { return case_; }
    // The payload of invalidArgument, overflow and didNotConverge; empty otherwise.
    const std::string& message() const noexcept { return message_; }

    bool operator==(const NumericsError& other) const noexcept {
        return case_ == other.case_ && message_ == other.message_;
    }

private:
    NumericsError(Case errorCase, std::string message);
    Case case_;
    std::string message_;
};

} // namespace NumericalMethods
