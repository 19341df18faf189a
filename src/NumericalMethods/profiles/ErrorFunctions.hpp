#pragma once
// The digamma function and the scaled complementary error function with its
// inverse, used by the line profiles (Poisson area, maxima of exponentially
// modified Gaussians).

#include <optional>

namespace NumericalMethods {

struct ErrorFunctions {
    // ψ(x) = d ln Γ(x)/dx.
    static double digamma(double x);
    // erfcx(x) = exp(x²)·erfc(x).
    static double erfcx(double x);
    // The x with erfcx(x) = y (y > 0), found by bracketing and Brent's method
    // with the given tolerance; nothing when no bracket or no root is found.
    // The caller checks the accuracy.
    static std::optional<double> erfcxinv(double y, double tolerance);
};

} // namespace NumericalMethods
