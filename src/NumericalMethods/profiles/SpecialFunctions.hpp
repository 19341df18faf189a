#pragma once
// Special functions of the line profiles and of the straight-line fit's
// goodness of fit: ln Γ (Lanczos, 64-bit), the incomplete gamma function
// Q(a, x) with its series and continued-fraction parts (32-bit), and the
// sampled Gaussian kernel of the peak finder and the template correlation.
// Failures log one warning line (Diagnostics.hpp) and return 0; nothing throws.

#include <vector>

namespace NumericalMethods {

struct SpecialFunctions {
    // ln Γ(x) for x > 0.
    static double logGamma(double x);
    static float logGamma(float x);

    // P(a, x) by its series; `gln` receives ln Γ(a).
    static float gammaSeries(float a, float x, float& gln);
    // Q(a, x) by its continued fraction (modified Lentz); `gln` receives ln Γ(a).
    static float gammaContinuedFraction(float a, float x, float& gln);
    // Q(a, x) = 1 - P(a, x) for a > 0, x > 0.
    static float gammaQ(float a, float x);

    // A sampled Gaussian of 2n + 1 points, n = ⌊0.637·fwhm⌋ (fwhm in samples):
    // centred at index n, or with the peak at index 0 and negative offsets at
    // the end (wrapped, for circular convolution). Normalised: divided by
    // σ·√(2π). Empty for a width that is not finite and positive.
    static std::vector<float> gaussianKernel(float fwhm, bool normalized, bool wrapped);
    // The same kernel cut to the offsets −reach … reach (reach ≥ 0) when n is
    // larger: for a convolution that never reaches further, whatever the width.
    static std::vector<float> gaussianKernel(float fwhm, bool normalized, bool wrapped, long reach);
};

} // namespace NumericalMethods
