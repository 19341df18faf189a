#pragma once
// The local-maxima peak search: a matched Gaussian filter, a threshold at a
// multiple of the noise, windowed maxima among the candidates and an
// area-based width test. One of the two methods of PeaksFinder.

#include <optional>
#include <vector>

namespace NumericalMethods {

struct LocalMaximaPeaksFinder {
    double minS2N = 0;
    std::vector<double> peakWidthRange; // [minimum, maximum]
    double peakWidth = 0;

    // Abscissae of the accepted peaks in ascending sample order; absent when none
    // is accepted or the settings cannot describe a search.
    std::optional<std::vector<double>> findPeaks(const std::vector<double>& x, const std::vector<float>& y,
                                                 float noise, double dx) const;
};

} // namespace NumericalMethods
