#include <gtest/gtest.h>

#include <cmath>

#include "DovArerevid/TestSpectrum.hpp"
#include "DovArerevid/integration/Line+PeakTimes.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"

using namespace DovArerevid;
using namespace DovArerevid::Testing;
using NumericalMethods::NoiseFilter;

namespace {

std::shared_ptr<Line> lineAt(double time, float amplitude) {
    auto line = Line::make();
    line->setTimeAtPeakValue(time);
    line->setAmplitudeValue(amplitude);
    line->lineShape()->setAmplitudeAtPeakValue(amplitude);
    return line;
}

// Samples every ns from 3.5 µs to 4.5 µs of Gaussian lines (σ 5 ns); with
// stretch 1 µs and shift 0 a line at 4 µs has mass 16.
std::unique_ptr<TestSpectrum> spectrumOf(const std::vector<std::pair<double, float>>& peaks) {
    auto spectrum = std::make_unique<TestSpectrum>(0, 1e-6);
    std::vector<float> amplitudes(1001, 0.0f);
    for (std::size_t i = 0; i < amplitudes.size(); ++i) {
        const double t = 3.5e-6 + double(i) * 1e-9;
        for (const auto& [centre, height] : peaks)
            amplitudes[i] += height * float(std::exp(-0.5 * std::pow((t - centre) / 5e-9, 2)));
    }
    spectrum->setSamples(3.5e-6, 1e-9, amplitudes);
    return spectrum;
}

} // namespace

TEST(PeakTime, MovesToTheCentreOfTheSamplesNearTheMaximum) {
    const std::vector<double> times{1e-6, 2e-6, 3e-6, 4e-6, 5e-6};
    struct Case {
        const char* name;
        std::vector<float> amplitudes;
        double oldPeak;
        double newPeak;
        float amplitude; // after the move (the old one when the peak stays)
    };
    const Case cases[] = {
        {"two samples above 90 %", {1, 5, 10, 9.5f, 2}, 3e-6, 3.5e-6, 10},
        {"none above 90 %: the middle sample", {-1, -2, -3, -1, -5}, 1e-6, 3e-6, 0},
        {"one sample: its time", {1, 2, 3, 10, 1}, 3e-6, 4e-6, 10},
        {"one sample at the old peak: nothing changes", {1, 2, 10, 2, 1}, 3e-6, 3e-6, 7},
    };
    TestSpectrum spectrum(0, 1e-6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = lineAt(c.oldPeak, 7);
        // Given samples are used as they are, however strong the filter.
        refinePeakTime(*line, &spectrum, times, c.amplitudes, NoiseFilter::median, 5);
        EXPECT_DOUBLE_EQ(line->timeAtPeak(), c.newPeak);
        EXPECT_EQ(line->amplitude(), c.amplitude);
    }
    // Unequal arrays and a missing spectrum change nothing.
    auto line = lineAt(3e-6, 7);
    refinePeakTime(*line, &spectrum, times, std::vector<float>{1, 5, 10}, NoiseFilter::none, 0);
    refinePeakTime(*line, nullptr, times, std::vector<float>{1, 5, 10, 9.5f, 2}, NoiseFilter::none, 0);
    EXPECT_EQ(line->timeAtPeak(), 3e-6);
}

TEST(PeakTime, OneGivenArrayFetchesBothFromTheSpectrum) {
    const auto spectrum = spectrumOf({{4.0004e-6, 1.0f}});
    auto line = lineAt(4.02e-6, 1);
    refinePeakTime(*line, spectrum.get(), std::vector<double>{1e-6, 2e-6}, std::nullopt, NoiseFilter::none, 0);
    // The samples above 90 % of the largest (at 4 µs) run from −1 ns to +2 ns.
    EXPECT_NEAR(line->timeAtPeak(), 4.0005e-6, 1e-15);
}

TEST(HalfMaximum, TakesTheMatchNearestThePeakOnBothSides) {
    // A weaker neighbour 30 ns later passes half the peak amplitude on its
    // flanks too; the right half-maximum stays on the line's own flank.
    const auto spectrum = spectrumOf({{4e-6, 1.0f}, {4.03e-6, 0.8f}});
    auto line = lineAt(4e-6, 1);
    line->lineShape()->setIsFitted(true);
    updateTimesAtFWHM(*line, spectrum.get(), NoiseFilter::none, 0);
    // exp(−36/50) = 0.487 at ±6 ns is nearest to 0.5.
    const auto fwhm = line->timesAtFWHM();
    ASSERT_EQ(fwhm.size(), 2u);
    EXPECT_NEAR(fwhm[0], 3.994e-6, 1e-15);
    EXPECT_NEAR(fwhm[1], 4.006e-6, 1e-15);
    EXPECT_FALSE(line->lineShape()->isFitted());
}

TEST(HalfMaximum, SidesWithoutAMatchGiveNone) {
    struct Case {
        const char* name;
        std::function<void(TestSpectrum&)> shape;
    };
    const Case cases[] = {
        // A flat 0.5 with one sample of 1 at the peak: every distance is 0.
        {"every sample exactly at half maximum",
         [](TestSpectrum& s) {
             for (auto& a : s.sampleAmplitudes)
                 a = 0.5f;
             s.sampleAmplitudes[500] = 1.0f;
         }},
        // The samples end one ns after a peak of one sample above 90 %: a
        // single sample on the right scores 0.
        {"one sample after the peak",
         [](TestSpectrum& s) {
             s.sampleAmplitudes[498] = 0.8f;
             s.sampleAmplitudes[499] = s.sampleAmplitudes[501] = 0.85f;
             s.sampleTimes.resize(502);
             s.sampleAmplitudes.resize(502);
         }},
        {"no sample after the peak",
         [](TestSpectrum& s) {
             s.sampleTimes.resize(501);
             s.sampleAmplitudes.resize(501);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto spectrum = spectrumOf({{4e-6, 1.0f}});
        c.shape(*spectrum);
        auto line = lineAt(4e-6, 1);
        line->setTimesAtFWHM({1, 2});
        line->lineShape()->setIsFitted(true);
        EXPECT_FALSE(timesAtHalfMaximum(*line, spectrum.get(), NoiseFilter::none, 0));
        updateTimesAtFWHM(*line, spectrum.get(), NoiseFilter::none, 0);
        EXPECT_EQ(line->timesAtFWHM(), (std::vector<double>{0, 0}));
        EXPECT_TRUE(line->lineShape()->isFitted());
    }
    auto line = lineAt(4e-6, 1);
    EXPECT_FALSE(timesAtHalfMaximum(*line, nullptr, NoiseFilter::none, 0));
}

TEST(HalfMaximum, FailedBackgroundKeepsTheTimes) {
    auto spectrum = spectrumOf({{4e-6, 1.0f}});
    // A user model without its tables cannot be subtracted.
    spectrum->setBackground(std::make_shared<NumericalMethods::Background>(std::nullopt, std::nullopt));
    try {
        backgroundCorrected({1, 2}, {1e-6, 2e-6}, *spectrum);
        FAIL() << "no error";
    } catch (const LineShapeError& error) {
        EXPECT_EQ(error.errorCase(), LineShapeError::Case::backgroundRemovalFailed);
        EXPECT_NE(std::string(error.what()).find("Failed to remove spectrum background from line data"),
                  std::string::npos);
    }
    auto line = lineAt(4e-6, 1);
    line->setTimesAtFWHM({1, 2});
    EXPECT_THROW(updateTimesAtFWHM(*line, spectrum.get(), NoiseFilter::none, 0), LineShapeError);
    EXPECT_EQ(line->timesAtFWHM(), (std::vector<double>{1, 2}));
}
