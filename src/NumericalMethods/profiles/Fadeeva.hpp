#pragma once
// Real-argument functions of the error-function family, built on the Faddeeva
// function w(z) = exp(-z²)·erfc(-iz): the scaled complementary error function
// erfcx(x) = exp(x²)·erfc(x), which stays finite where erfc underflows, Im w(x)
// (2/√π times Dawson's integral) and the imaginary error function erfi. The
// exponentially modified Gaussians and the inverse of erfcx rely on erfcx.
// Pure functions; NaN in gives NaN out.

namespace NumericalMethods {

struct Fadeeva {
    // erfcx(x): finite, positive and decreasing for every finite x >= -26.7,
    // positive infinity below.
    static double erfcx(double x);
    // Im w(x) for real x, an odd function.
    static double wIm(double x);
    // erfi(x) = -i·erf(ix) = exp(x²)·Im w(x); ±infinity once x² > 720.
    static double erfi(double x);
    // The C library's erf and erfc.
    static double erf(double x);
    static double erfc(double x);
};

} // namespace NumericalMethods
