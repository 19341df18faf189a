#pragma once
// The scaled complementary error function erfcx(x) = exp(x²)·erfc(x), which
// stays finite where erfc underflows. The exponentially modified Gaussians and
// the inverse of erfcx rely on it.

namespace NumericalMethods {

struct Fadeeva {
    // erfcx(x): finite, positive and decreasing for every finite x >= -26.7,
    // positive infinity below; never fails.
    static double erfcx(double x);
    // The C library's erf and erfc.
    static double erf(double x);
    static double erfc(double x);
};

} // namespace NumericalMethods
