#pragma once
// Peaks as ridge lines of the continuous wavelet transform: chains of local
// maxima that persist from coarse towards fine scales, kept when long enough,
// rarely interrupted, above the signal-to-noise limit and of an accepted width.
// The wavelet method of PeaksFinder.

#include <optional>
#include <vector>

namespace NumericalMethods {

struct WaveletPeaksFinder {
    std::vector<double> peakWidthRange; // [minimum, maximum]; the maximum also fixes the largest scale
    int numberOfScales = 2;
    int maxNumberOfGaps = 0;
    int minRidgeLength = 0;
    double noiseWindow = 0;
    double minS2N = 0;

    // Centres of the accepted ridges in creation order (not sorted); absent when
    // none is accepted or the settings and input cannot describe a search.
    std::optional<std::vector<double>> findPeaks(const std::vector<double>& x, const std::vector<float>& y,
                                                 double dx) const;
    std::optional<std::vector<double>> findRidges(const std::vector<double>& x, const std::vector<double>& y,
                                                  double dx) const;
};

} // namespace NumericalMethods
