#pragma once
// Integrals over open intervals, infinite ranges or ranges with a square-root
// singularity at one end: Romberg extrapolation on the open extended midpoint
// rule with the change of variables the rule names (the published routines
// midpnt, midinf, midsql, midsqu and midexp; each rule also has a descriptive
// name).

#include <functional>
#include <utility>
#include <vector>

namespace NumericalMethods {

enum class ImproperIntegral {
    normal,           // x = t on [a, b]
    midpnt,
    infiniteRange,    // x = 1/t; a and b of the same sign, either may be infinite
    midinf,
    lowerSingularity, // x = a + t², square-root singularity at a
    midsql,
    upperSingularity, // x = b - t², square-root singularity at b
    midsqu,
    upperInfinity,    // x = -ln t, upper limit infinite, integrand decaying exponentially; b unused
    midexp,
};

// The integral of f from a to b to the relative accuracy eps. Throws
// NumericsError.rombergQuadratureError when maxRefinements (at most 20; the
// k-th costs 2·3^(k-2) evaluations) do not reach it.
double integrate(ImproperIntegral rule, const std::function<double(double)>& f, double a, double b, double eps,
                 int maxRefinements = 20);

// Neville's polynomial interpolation through the first `count` points,
// evaluated at x: the value and the last correction. Throws
// NumericsError.polyInterpolationError when two abscissae coincide.
std::pair<double, double> polint(const std::vector<double>& xa, const std::vector<double>& ya, int count, double x);

} // namespace NumericalMethods
