/*
 * Holds one set of peak-search settings and hands each search to one of two finders. Each finder
 * keeps its own copies of the settings it uses, so a change has to go through the setters here,
 * which update the stored value and those copies together.
 */
#include "NumericalMethods/signal/PeaksFinder.hpp"

namespace NumericalMethods {

// Members are initialised in declaration order, and the range parameter has been moved from by the
// time the finders are built; they therefore copy peakWidthRange_, which must stay declared before
// them.
PeaksFinder::PeaksFinder(double peakWidth, std::vector<double> peakWidthRange, int numberOfScales,
                         int maxNumberOfGaps, int minRidgeLength, double noiseWindow, double minS2N)
    : peakWidth_(peakWidth), peakWidthRange_(std::move(peakWidthRange)), numberOfScales_(numberOfScales),
      maxNumberOfGaps_(maxNumberOfGaps), minRidgeLength_(minRidgeLength), noiseWindow_(noiseWindow), minS2N_(minS2N),
      waveletPeaksFinder_{peakWidthRange_, numberOfScales, maxNumberOfGaps, minRidgeLength, noiseWindow, minS2N},
      localMaximaPeaksFinder_{minS2N, peakWidthRange_, peakWidth} {}

std::optional<std::vector<double>> PeaksFinder::findPeaks(Method method, const std::vector<double>& x,
                                                          const std::vector<float>& y, float noise,
                                                          double dx) const {
    if (method == Method::localMaxima) return localMaximaPeaksFinder_.findPeaks(x, y, noise, dx);
    return waveletPeaksFinder_.findPeaks(x, y, dx);
}

// Only the local-maxima finder is given a single peak width; the wavelet finder works from the
// range.
void PeaksFinder::setPeakWidth(double value) {
    peakWidth_ = value;
    localMaximaPeaksFinder_.peakWidth = value;
}

void PeaksFinder::setPeakWidthRange(std::vector<double> value) {
    peakWidthRange_ = std::move(value);
    // Both finders copy from the member, because value was moved from above.
    waveletPeaksFinder_.peakWidthRange = peakWidthRange_;
    localMaximaPeaksFinder_.peakWidthRange = peakWidthRange_;
}

void PeaksFinder::setNumberOfScales(int value) {
    numberOfScales_ = value;
    waveletPeaksFinder_.numberOfScales = value;
}

void PeaksFinder::setMaxNumberOfGaps(int value) {
    maxNumberOfGaps_ = value;
    waveletPeaksFinder_.maxNumberOfGaps = value;
}

void PeaksFinder::setMinRidgeLength(int value) {
    minRidgeLength_ = value;
    waveletPeaksFinder_.minRidgeLength = value;
}

void PeaksFinder::setNoiseWindow(double value) {
    noiseWindow_ = value;
    waveletPeaksFinder_.noiseWindow = value;
}

void PeaksFinder::setMinS2N(double value) {
    minS2N_ = value;
    waveletPeaksFinder_.minS2N = value;
    localMaximaPeaksFinder_.minS2N = value;
}

} // namespace NumericalMethods
