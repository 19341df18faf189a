#pragma once
// The one entry point for peak searches in spectra: the local-maxima method
// (matched filter, noise threshold, width test) or the wavelet ridge-line
// method, with the settings of both kept in step. Used by the mass-spectrum
// operations and the spectrum event object.

#include <cstdint>
#include <optional>
#include <vector>

#include "NumericalMethods/signal/LocalMaximaPeaksFinder.hpp"
#include "NumericalMethods/signal/WaveletPeaksFinder.hpp"
#include "Support/core/values/Enumeration.hpp"

namespace NumericalMethods {

enum class PeaksFinderMethod { localMaxima, wavelet };

class PeaksFinder {
public:
    using Method = PeaksFinderMethod;

    PeaksFinder(double peakWidth, std::vector<double> peakWidthRange, int numberOfScales, int maxNumberOfGaps,
                int minRidgeLength, double noiseWindow, double minS2N);

    // Positions of the accepted peaks; absent when none is found (a present result is never empty).
    // The wavelet method does not use noise.
    std::optional<std::vector<double>> findPeaks(Method method, const std::vector<double>& x,
                                                 const std::vector<float>& y, float noise, double dx) const;

    double peakWidth() const { return peakWidth_; }
    const std::vector<double>& peakWidthRange() const { return peakWidthRange_; }
    int numberOfScales() const { return numberOfScales_; }
    int maxNumberOfGaps() const { return maxNumberOfGaps_; }
    int minRidgeLength() const { return minRidgeLength_; }
    double noiseWindow() const { return noiseWindow_; }
    double minS2N() const { return minS2N_; }
    const WaveletPeaksFinder& waveletPeaksFinder() const { return waveletPeaksFinder_; }
    const LocalMaximaPeaksFinder& localMaximaPeaksFinder() const { return localMaximaPeaksFinder_; }

    // Each setter copies the value into the finder(s) holding the same field.
    void setPeakWidth(double value);
    void setPeakWidthRange(std::vector<double> value);
    void setNumberOfScales(int value);
    void setMaxNumberOfGaps(int value);
    void setMinRidgeLength(int value);
    void setNoiseWindow(double value);
    void setMinS2N(double value);

private:
    double peakWidth_;
    std::vector<double> peakWidthRange_;
    int numberOfScales_;
    int maxNumberOfGaps_;
    int minRidgeLength_;
    double noiseWindow_;
    double minS2N_;
    WaveletPeaksFinder waveletPeaksFinder_;
    LocalMaximaPeaksFinder localMaximaPeaksFinder_;
};

} // namespace NumericalMethods

template <>
struct Support::EnumTable<NumericalMethods::PeaksFinderMethod> {
    static constexpr std::array<Support::EnumEntry<NumericalMethods::PeaksFinderMethod, int64_t>, 2> entries{{
        {NumericalMethods::PeaksFinderMethod::localMaxima, 0, "Local Maxima"},
        {NumericalMethods::PeaksFinderMethod::wavelet, 1, "Wavelet"},
    }};
};
