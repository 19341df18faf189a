/*
 * Runs two peak finders over synthetic signals whose peak positions are known. spectrum() supplies
 * Gaussians on repeatable noise, sampled 1e-9 apart, and that spacing is passed to findPeaks along
 * with widths in the same unit. A finder returns positions on the x axis, or no result when
 * nothing qualifies or its settings cannot work. PeaksFinder holds one finder of each kind,
 * forwards settings to the finders that use them and picks one by method.
 */
#include "NumericalMethods/signal/PeaksFinder.hpp"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "TestLog/LogCapture.hpp"

#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace NumericalMethods;

namespace {
// Gaussian peaks of unit-σ widths on a small deterministic noise floor.
struct Spectrum {
    std::vector<double> x;
    std::vector<float> y;
};

Spectrum spectrum(int n, const std::vector<std::pair<int, float>>& peaks, double sigma, float noise) {
    Spectrum s;
    // A fixed seed makes the noise the same on each run, so the tolerances below cannot fail by
    // chance.
    unsigned seed = 5;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the wrapping 32-bit seed fit a float exactly, so the quotient lies in
        // [0, 1) and the noise between -noise/2 and noise/2.
        float v = noise * (float(seed >> 8) / float(1u << 24) - 0.5f);
        // at and sigma count samples, not x units, so at = 100 lands at x = 100e-9.
        for (auto [at, height] : peaks) v += height * float(std::exp(-0.5 * std::pow((i - at) / sigma, 2)));
        s.x.push_back(i * 1e-9);
        s.y.push_back(v);
    }
    return s;
}
} // namespace

TEST(PeaksFinder, LocalMaximaFindsSeparatedPeaks) {
    const auto s = spectrum(400, {{100, 50}, {250, 80}}, 4.0, 1.0);
    // fwhm ≈ 2.355σ ≈ 9.4 samples; the area test gives W ≈ 2√2·σ·dx ≈ 11e-9.
    LocalMaximaPeaksFinder finder{5, {5e-9, 20e-9}, 9.4e-9};
    const auto peaks = finder.findPeaks(s.x, s.y, 1.0f, 1e-9);
    ASSERT_TRUE(peaks);
    ASSERT_EQ(peaks->size(), 2u);
    EXPECT_NEAR((*peaks)[0], 100e-9, 1.5e-9);
    EXPECT_NEAR((*peaks)[1], 250e-9, 1.5e-9);
    // A width range that excludes them, a threshold above them, an empty signal: nothing.
    EXPECT_FALSE((LocalMaximaPeaksFinder{5, {30e-9, 40e-9}, 9.4e-9}.findPeaks(s.x, s.y, 1.0f, 1e-9)));
    EXPECT_FALSE((LocalMaximaPeaksFinder{1e6, {5e-9, 20e-9}, 9.4e-9}.findPeaks(s.x, s.y, 1.0f, 1e-9)));
    EXPECT_FALSE(finder.findPeaks({}, {}, 1.0f, 1e-9));
    // A width below 1.57 samples makes a one-element kernel: nothing passes.
    EXPECT_FALSE((LocalMaximaPeaksFinder{5, {5e-9, 20e-9}, 1e-9}.findPeaks(s.x, s.y, 1.0f, 1e-9)));
    // A peak whose summation window leaves the signal is skipped.
    const auto edge = spectrum(200, {{3, 80}, {120, 80}}, 4.0, 1.0);
    const auto found = finder.findPeaks(edge.x, edge.y, 1.0f, 1e-9);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 1u);
    // The width range needs two ends; with a single entry the search gives no result.
    EXPECT_FALSE((LocalMaximaPeaksFinder{5, {5e-9}, 9.4e-9}.findPeaks(s.x, s.y, 1.0f, 1e-9)));
}

TEST(PeaksFinder, WaveletRidgesFindPeaks) {
    const auto s = spectrum(1024, {{300, 60}, {700, 40}}, 6.0, 1.0);
    WaveletPeaksFinder finder{{4e-9, 60e-9}, 20, 2, 6, 100e-9, 3};
    std::optional<std::vector<double>> peaks;
    {
        TestLog::LogCapture log("NumericalMethods.WaveletPeakfiinder", spdlog::level::info);
        peaks = finder.findPeaks(s.x, s.y, 1e-9);
        // The log is read inside the scope, so it holds only this call; the later calls run
        // without the capture.
        EXPECT_NE(log.text().find("info|identified "), std::string::npos) << log.text();
    }
    ASSERT_TRUE(peaks);
    std::sort(peaks->begin(), peaks->end());
    ASSERT_EQ(peaks->size(), 2u);
    EXPECT_NEAR((*peaks)[0], 300e-9, 10e-9);
    EXPECT_NEAR((*peaks)[1], 700e-9, 10e-9);
    // minS2N ≤ 1 keeps every ridge of an accepted width; a constant signal gives none.
    WaveletPeaksFinder loose = finder;
    loose.minS2N = 1;
    EXPECT_GE(loose.findPeaks(s.x, s.y, 1e-9)->size(), 2u);
    EXPECT_FALSE(finder.findPeaks(s.x, std::vector<float>(1024, 2.0f), 1e-9));
    // Tiny noise windows and short rows use the last element for the quantile.
    WaveletPeaksFinder narrow = finder;
    // 2e-9 spans two samples instead of the 100 that finder uses, and a result must still come
    // back.
    narrow.noiseWindow = 2e-9;
    EXPECT_TRUE(narrow.findPeaks(s.x, s.y, 1e-9));
    const auto shortSignal = spectrum(9, {{4, 10}}, 1.0, 0.0);
    // Nine samples are far fewer than the 100-sample noise window. Only the absence of an
    // exception is required, not a particular result.
    EXPECT_NO_THROW(finder.findPeaks(shortSignal.x, shortSignal.y, 1e-9));
    // Expectations not met: no result.
    EXPECT_FALSE((WaveletPeaksFinder{{4e-9}, 20, 2, 6, 1e-7, 3}.findPeaks(s.x, s.y, 1e-9)));
    EXPECT_FALSE((WaveletPeaksFinder{{4e-9, 6e-8}, 1, 2, 6, 1e-7, 3}.findPeaks(s.x, s.y, 1e-9)));
    EXPECT_FALSE(finder.findPeaks({0}, {1}, 1e-9));
}

TEST(PeaksFinder, FrontEndKeepsSettingsInStep) {
    PeaksFinder p(9.4e-9, {5e-9, 20e-9}, 20, 2, 6, 100e-9, 5);
    EXPECT_EQ(p.localMaximaPeaksFinder().peakWidth, 9.4e-9);
    EXPECT_EQ(p.waveletPeaksFinder().numberOfScales, 20);
    // The threshold and the width range belong to both finders, so their setters must update both
    // copies. The noise window, gaps, ridge length and number of scales are checked on the wavelet
    // finder alone.
    p.setMinS2N(7);
    EXPECT_EQ(p.waveletPeaksFinder().minS2N, 7);
    EXPECT_EQ(p.localMaximaPeaksFinder().minS2N, 7);
    p.setPeakWidthRange({1e-9, 2e-9});
    EXPECT_EQ(p.waveletPeaksFinder().peakWidthRange, (std::vector<double>{1e-9, 2e-9}));
    EXPECT_EQ(p.localMaximaPeaksFinder().peakWidthRange, (std::vector<double>{1e-9, 2e-9}));
    p.setNoiseWindow(3e-9);
    p.setMaxNumberOfGaps(4);
    p.setMinRidgeLength(9);
    p.setNumberOfScales(12);
    EXPECT_EQ(p.waveletPeaksFinder().noiseWindow, 3e-9);
    EXPECT_EQ(p.waveletPeaksFinder().maxNumberOfGaps, 4);
    EXPECT_EQ(p.waveletPeaksFinder().minRidgeLength, 9);
    EXPECT_EQ(p.waveletPeaksFinder().numberOfScales, 12);
    p.setPeakWidth(2e-9);
    EXPECT_EQ(p.localMaximaPeaksFinder().peakWidth, 2e-9);

    const auto s = spectrum(400, {{100, 50}, {250, 80}}, 4.0, 1.0);
    PeaksFinder q(9.4e-9, {5e-9, 20e-9}, 20, 2, 6, 100e-9, 5);
    EXPECT_EQ(q.findPeaks(PeaksFinder::Method::localMaxima, s.x, s.y, 1.0f, 1e-9),
              q.localMaximaPeaksFinder().findPeaks(s.x, s.y, 1.0f, 1e-9));
    // The wavelet finder takes one argument fewer, so the 1.0f is not passed on to it.
    EXPECT_EQ(q.findPeaks(PeaksFinder::Method::wavelet, s.x, s.y, 1.0f, 1e-9),
              q.waveletPeaksFinder().findPeaks(s.x, s.y, 1e-9));

    EXPECT_EQ(Support::text(PeaksFinderMethod::wavelet), "Wavelet");
    EXPECT_EQ(Support::JSONEncoder().encode(PeaksFinderMethod::localMaxima), "0");
    // The method is stored as its bare number, 0 or 1, so renumbering the cases would change what
    // stored data means.
    EXPECT_EQ(Support::JSONDecoder().decode<PeaksFinderMethod>("1"), PeaksFinderMethod::wavelet);
    EXPECT_THROW(Support::JSONDecoder().decode<PeaksFinderMethod>("2"), Support::DecodingError);
}
