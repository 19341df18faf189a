#include "NumericalMethods/Fadeeva.hpp"

#include <cmath>
#include <limits>

namespace NumericalMethods {

namespace {

constexpr double oneOverSqrtPi = 0.5641895835477563;

// exp(x²) without the rounding error of x² itself: x² = hi + lo exactly.
double expOfSquare(double x) {
    const double hi = x * x;
    const double lo = std::fma(x, x, -hi);
    return std::exp(hi) * (1.0 + lo);
}

// Continued fraction (1/√π) / (x + (1/2)/(x + 1/(x + (3/2)/(x + ...)))),
// evaluated from its tail; converges quickly for large x.
double continuedFraction(double x, int terms) {
    double tail = x;
    for (int k = terms; k >= 1; --k) tail = x + 0.5 * k / tail;
    return oneOverSqrtPi / tail;
}

double erfcxNonNegative(double x) {
    if (x < 10.0) return std::erfc(x) * expOfSquare(x);
    if (x <= 50.0) return continuedFraction(x, 60);
    if (x <= 5e7) {
        const double x2 = x * x;
        return oneOverSqrtPi * (x2 * (x2 + 4.5) + 2) / (x * (x2 * (x2 + 5) + 3.75));
    }
    return oneOverSqrtPi / x;
}

} // namespace

double Fadeeva::erfcx(double x) {
    if (std::isnan(x)) return x;
    if (x >= 0) return erfcxNonNegative(x);
    if (x < -26.7) return std::numeric_limits<double>::infinity();
    if (x < -6.1) return 2 * expOfSquare(x);
    return 2 * expOfSquare(x) - erfcxNonNegative(-x);
}

double Fadeeva::erf(double x) { return std::erf(x); }
double Fadeeva::erfc(double x) { return std::erfc(x); }

} // namespace NumericalMethods
