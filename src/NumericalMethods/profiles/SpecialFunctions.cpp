/*
 * Computes ln Γ, the two incomplete gamma ratios and sampled Gaussian kernels, without keeping any
 * state between calls. gammaQ is the entry point for Q(a, x): it picks the series or the continued
 * fraction by the size of x, and both build their prefactor exp(a·ln x - x - ln Γ(a)) from
 * logGamma. A returned 0 can mean a reported failure as well as a tiny result.
 */
#include "NumericalMethods/profiles/SpecialFunctions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "NumericalMethods/Diagnostics.hpp"

namespace NumericalMethods {

namespace {
constexpr int maxIterations = 100;
constexpr float relativeAccuracy = 3e-7f;
constexpr float smallestFloat = 1e-30f;
} // namespace

double SpecialFunctions::logGamma(double x) {
    static constexpr double coefficients[6] = {76.18009172947146,     -86.50532032941678,
                                               24.01409824083091,     -1.231739572450155,
                                               0.001208650973866179,  -5.395239384953e-6};
    double tmp = x + 5.5;
    tmp -= (x + 0.5) * std::log(tmp);
    double ser = 1.000000000190015;
    double y = x;
    for (double c : coefficients) ser += c / ++y;
    // Dividing by x turns the approximation of Γ(x + 1) into Γ(x); 2.5066… is √(2π).
    return std::log(2.5066282746310007 * ser / x) - tmp;
}

float SpecialFunctions::logGamma(float x) { return static_cast<float>(logGamma(static_cast<double>(x))); }

float SpecialFunctions::gammaSeries(float a, float x, float& gln) {
    gln = logGamma(a);
    // Zero returns before the logarithm of x is needed; only a negative x is reported.
    if (x <= 0) {
        if (x < 0) detail::reportFailure("gammaSeries: x < 0");
        return 0;
    }
    float ap = a;
    float del = 1 / a;
    float sum = del;
    for (int n = 0; n < maxIterations; ++n) {
        ap += 1;
        // Each term is the previous one times x/(a + n). For a = 1, x = 1 the terms 1, 1/2, 1/6 …
        // add up to e - 1, and the prefactor 1/e gives 0.632.
        del *= x / ap;
        sum += del;
        if (std::fabs(del) < std::fabs(sum) * relativeAccuracy)
            return sum * std::exp(a * std::log(x) - x - gln);
    }
    detail::reportFailure("gammaSeries: a too large, maxIterations too small");
    return 0;
}

float SpecialFunctions::gammaContinuedFraction(float a, float x, float& gln) {
    gln = logGamma(a);
    // From gammaQ, x ≥ a + 1 makes b at least 2, so the division below is sound.
    float b = x + 1 - a;
    float c = 1 / smallestFloat;
    float d = 1 / b;
    float h = d;
    for (int i = 1; i <= maxIterations; ++i) {
        const float an = -static_cast<float>(i) * (static_cast<float>(i) - a);
        b += 2;
        d = an * d + b;
        // Replacing a vanishing d or c by a tiny number keeps the next division finite.
        if (std::fabs(d) < smallestFloat) d = smallestFloat;
        c = b + an / c;
        if (std::fabs(c) < smallestFloat) c = smallestFloat;
        d = 1 / d;
        const float del = d * c;
        h *= del;
        if (std::fabs(del - 1) < relativeAccuracy) return std::exp(a * std::log(x) - x - gln) * h;
    }
    detail::reportFailure("gammaContinuedFraction: a too large, maxIterations too small");
    return 0;
}

float SpecialFunctions::gammaQ(float a, float x) {
    // Written as negated comparisons so that NaN arguments are rejected too.
    if (!(a > 0) || !(x > 0)) {
        detail::reportFailure("Invalid arguments in routine gammaQ");
        return 0;
    }
    float gln = 0;
    if (x < a + 1) return 1 - gammaSeries(a, x, gln);
    return gammaContinuedFraction(a, x, gln);
}

std::vector<float> SpecialFunctions::gaussianKernel(float fwhm, bool normalized, bool wrapped) {
    return gaussianKernel(fwhm, normalized, wrapped, std::numeric_limits<int>::max() / 2);
}

std::vector<float> SpecialFunctions::gaussianKernel(float fwhm, bool normalized, bool wrapped, long reach) {
    if (!std::isfinite(fwhm) || !(fwhm > 0) || reach < 0) return {};
    const double largest = static_cast<double>(std::min(reach, long{std::numeric_limits<int>::max() / 2}));
    // The limit is applied in double, before the cast, so a huge width cannot overflow int and 2n
    // + 1 still fits. A width of 10 gives n = 6 and 13 points.
    const int n = static_cast<int>(std::min(std::floor(static_cast<double>(0.637f * fwhm)), largest));
    const float sigma = fwhm / 2.35482f;
    std::vector<float> kernel(static_cast<size_t>(2 * n + 1));
    const auto at = [sigma](int offset) {
        const float z = static_cast<float>(offset) / sigma;
        return std::exp(-0.5f * z * z);
    };
    if (wrapped) {
        kernel[0] = 1;
        // For n = 2 the slots hold the offsets 0, 1, 2, -2, -1.
        for (int j = 1; j <= n; ++j) kernel[j] = kernel[2 * n + 1 - j] = at(j);
    } else {
        for (int i = 0; i <= 2 * n; ++i) kernel[i] = at(i - n);
    }
    if (normalized) {
        // This is the area of the continuous curve, not the sum of the samples, so a normalised
        // kernel need not add up to exactly 1: width 1 gives the single value 0.94.
        const float norm = fwhm * 2.5066283f / 2.35482f;
        for (float& k : kernel) k /= norm;
    }
    return kernel;
}

} // namespace NumericalMethods
