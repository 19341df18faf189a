/*
 * Correlates the samples with a Gaussian kernel, keeps those whose response reaches minS2N times
 * the noise, thins them to local maxima and tests each on the raw samples. candidates and values
 * run in parallel, so a position among the maxima leads back through candidates to a sample index.
 */
#include "NumericalMethods/signal/LocalMaximaPeaksFinder.hpp"

#include <cmath>

#include "NumericalMethods/linear/ArrayOperations.hpp"
#include "NumericalMethods/signal/FFT.hpp"
#include "NumericalMethods/profiles/SpecialFunctions.hpp"

namespace NumericalMethods {

std::optional<std::vector<double>> LocalMaximaPeaksFinder::findPeaks(const std::vector<double>& x,
                                                                     const std::vector<float>& y, float noise,
                                                                     double dx) const {
    const double ratio = peakWidth / dx;
    if (y.empty() || peakWidthRange.size() < 2 || x.size() < y.size() || !std::isfinite(ratio) || ratio < 0)
        return std::nullopt;
    const float w = static_cast<float>(std::round(ratio));
    std::vector<float> kernel = SpecialFunctions::gaussianKernel(w, true, false);
    if (kernel.empty()) return std::nullopt;

    // Matched filter: zero mean, scaled by the kernel's spread.
    const float n = static_cast<float>(kernel.size());
    float S = 0.0f, Q = 0.0f;
    for (float k : kernel) {
        S += k;
        Q += k * k;
    }
    // The weights sum to 0, so a constant baseline gives no response inside the signal; their
    // products with the original kernel sum to 1, so a centred peak of that shape responds with
    // its height.
    for (float& k : kernel) k = (k - S / n) / (Q - S * S / n);

    const std::vector<float> response = FFT::convolve(y, kernel);
    const float t = static_cast<float>(minS2N) * noise;
    std::vector<std::size_t> candidates;
    std::vector<float> values;
    for (std::size_t i = 0; i < response.size(); ++i)
        if (response[i] >= t) {
            candidates.push_back(i);
            values.push_back(response[i]);
        }
    if (candidates.empty()) return std::nullopt;
    const auto maxima = localMaximaIndices(values, static_cast<long>(w));
    if (maxima.empty()) return std::nullopt;

    const long h = static_cast<long>(std::round(0.637f * w));
    const long count = static_cast<long>(y.size());
    constexpr double sqrtPi = 1.7724538509055159;
    std::vector<double> peaks;
    for (std::size_t position : maxima) {
        const long c = static_cast<long>(candidates[position]);
        // A maximum needs h samples on either side, 6 for w = 10; nearer the ends it is dropped.
        if (c - h < 0 || c + h >= count) continue;
        double area = 0.0;
        for (long k = c - h; k <= c + h; ++k) area += y[static_cast<std::size_t>(k)];
        // Gives 2a for a Gaussian height·exp(-(t/a)²) of this area: a sum of 10 at height 5 with
        // dx 0.1 gives about 0.23.
        const double width = area * (2.0 * dx / y[static_cast<std::size_t>(c)]) / sqrtPi;
        if (width >= peakWidthRange[0] && width <= peakWidthRange[1] && y[static_cast<std::size_t>(c)] >= t)
            peaks.push_back(x[static_cast<std::size_t>(c)]);
    }
    if (peaks.empty()) return std::nullopt;
    return peaks;
}

} // namespace NumericalMethods
