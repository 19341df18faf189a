#pragma once
// Weighted or unweighted least-squares straight line y = a + b·x with the
// standard errors of a and b, chi-square and the goodness-of-fit probability
// q, as the stretch calibration of time-of-flight spectra fits it. 64-bit,
// with a 32-bit twin of the same steps.

#include <array>
#include <vector>

namespace NumericalMethods {

template <typename T>
struct StraightLineFit {
    std::array<T, 2> coefficients{}; // intercept a, slope b
    std::array<T, 2> errors{};       // σa, σb
    T chi2 = 0;
    T q = 1; // always computed in 32-bit arithmetic
};

// An empty sigma selects the unweighted fit. y (and sigma, when given) need at
// least as many values as x; shorter arrays throw NumericsError.invalidArgument.
// Fewer than two distinct abscissae give non-finite coefficients, which the
// caller tests.
StraightLineFit<double> fitStraightLine(const std::vector<double>& x, const std::vector<double>& y,
                                        const std::vector<double>& sigma);
StraightLineFit<float> fitStraightLine(const std::vector<float>& x, const std::vector<float>& y,
                                       const std::vector<float>& sigma);

} // namespace NumericalMethods
