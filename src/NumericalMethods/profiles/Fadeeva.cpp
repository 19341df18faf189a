#include "NumericalMethods/profiles/Fadeeva.hpp"

#include <cmath>

#include <cerf.h>

namespace NumericalMethods {

// libcerf evaluates the Chebyshev tables of the Faddeeva Package (erfcx on
// y = 400/(4 + x) for 0 <= x <= 50, Im w on y = 100/(1 + x) for 0 <= x <= 45
// with a Taylor series near 0) and the continued fractions beyond, with the
// same branch points: erfcx is 2·exp(x²) below -6.1 and +infinity below -26.7,
// erfi is ±infinity once x² > 720.
double Fadeeva::erfcx(double x) { return ::erfcx(x); }
double Fadeeva::wIm(double x) { return ::im_w_of_x(x); }
double Fadeeva::erfi(double x) { return ::erfi(x); }
double Fadeeva::erf(double x) { return std::erf(x); }
double Fadeeva::erfc(double x) { return std::erfc(x); }

} // namespace NumericalMethods
