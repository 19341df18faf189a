/*
 * Exercises a line together with its shape: conversions between times, masses and reduced times τ,
 * moves of the peak, and the amplitude and area that the line reports. lineAt gives line and shape
 * the same peak time, which is consistent only for a shift of 0. The calls of a test build on each
 * other, so later expectations depend on the state left by earlier ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DovArerevid/TestSpectrum.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"
#include "LineSupport.hpp"
#include "NumericalMethods/signal/Background.hpp"

using namespace DovArerevid;
using Testing::lineAt;

TEST(LineShapeMembers, ReducedTimesAndWindows) {
    auto line = lineAt(10e-6);
    line->lineShape()->setTimeOfFlightAtPeakValue(1e-5);
    // With shift 0 and the peak at 10 µs, the times 4 µs and 5 µs divide to 0.4 and 0.5. The same
    // bounds in descending order form no interval and give none.
    line->setTimesAtFWHM({4e-6, 5e-6});
    const auto taus = *line->tauAtFWHM(0.0);
    EXPECT_NEAR(taus[0], 0.4, 1e-12);
    EXPECT_NEAR(taus[1], 0.5, 1e-12);
    line->setTimesAtFWHM({5e-6, 4e-6});
    EXPECT_EQ(line->tauAtFWHM(0.0), std::nullopt);
    // Reduced time 1 is the peak itself, 10 µs, to which the shift is added; without a shift there
    // is no absolute time.
    EXPECT_EQ(line->time(1.0, std::optional(2e-6)), 1e-5 + 2e-6);
    EXPECT_EQ(line->time(1.0, std::optional<double>()), std::nullopt);
    // The line's field is its shape's stored range, written as given.
    line->setRingingRange({1, 2, 3});
    EXPECT_EQ(line->ringingRange(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(line->ringingInterval(), std::nullopt);

    // With shift 1 µs and p = 10 µs the times [6 µs, 16 µs] give [0.5, 1.5].
    Testing::TestSpectrum spectrum(1e-6, 1e-6);
    line->setTauRangeFromTimes(std::vector<double>{6e-6, 16e-6}, &spectrum);
    EXPECT_NEAR(line->lineShape()->tauRange()[0], 0.5, 1e-12);
    EXPECT_NEAR(line->lineShape()->tauRange()[1], 1.5, 1e-12);
    // The refused calls pass three values, no spectrum and no stretch. Each must throw before it
    // writes, which the comparison with this copy checks.
    const auto before = line->lineShape()->tauRange();
    EXPECT_THROW(line->setTauRangeFromTimes(std::vector<double>{1, 2, 3}, &spectrum), LineShapeError);
    EXPECT_THROW(line->setTauRangeFromTimes(std::vector<double>{1, 2}, nullptr), LineShapeError);
    EXPECT_THROW(line->setTauRangeFromMasses(std::vector<double>{1, 2}, std::optional(1e-6), std::nullopt),
                 LineShapeError);
    EXPECT_EQ(line->lineShape()->tauRange(), before);

    // A line of mass 0.2 with offsets −0.5 and 0.5 is measured over [0, 0.7] u.
    Testing::TestSpectrum calibrated(0, 1e-6);
    auto light = lineAt(std::sqrt(0.2) * 1e-6);
    light->lineShape()->setTimeOfFlightAtPeakValue(std::sqrt(0.2) * 1e-6);
    light->setTauRangeFromMassOffsets(std::vector<double>{-0.5, 0.5}, &calibrated);
    auto clustered = lineAt(1e-6);
    clustered->setShapeCluster(LineShapeCluster::make());
    // A cluster member keeps the window it had, while the line outside a cluster takes the new
    // one.
    clustered->setTauRangeUnlessClustered({0.5, 2}, true);
    EXPECT_EQ(clustered->lineShape()->tauRange(), (std::vector<double>{0.9, 1.1}));
    light->setTauRangeUnlessClustered({0.5, 2}, true);
    EXPECT_EQ(light->lineShape()->tauRange(), (std::vector<double>{0.5, 2}));
    // Set again because the call above replaced the window: 0.2 − 0.5 = −0.3 is cut off at 0, and
    // 0.2 + 0.5 gives 0.7.
    light->setTauRangeFromMassOffsets(std::vector<double>{-0.5, 0.5}, &calibrated);
    const auto masses = *light->tauMasses(1e-6);
    EXPECT_NEAR(masses[0], 0, 1e-12);
    EXPECT_NEAR(masses[1], 0.7, 1e-12);
}

TEST(LineShapeMembers, MovesAmplitudesAndAreas) {
    Testing::TestSpectrum spectrum(0, 1e-6);
    auto line = lineAt(10e-6);
    line->setTimesAtFWHM({9.5e-6, 10.5e-6});
    line->lineShape()->setRingingRange({11e-6, 12e-6});
    spectrum.setLines({line});
    line->shiftTime(1e-6, &spectrum);
    EXPECT_NEAR(line->timeAtPeak(), 9e-6, 1e-18);
    EXPECT_NEAR(line->lineShape()->timeOfFlightAtPeak(), 9e-6, 1e-18);
    EXPECT_NEAR(line->ringingRange()[0], 12e-6, 1e-18);

    // Infinity clears amplitude, baseline and height together. NaN does not count as infinite, so
    // the baseline 2 set below survives the second call.
    line->setAmplitude(std::numeric_limits<float>::infinity(), 1, &spectrum);
    line->setHeight(1);
    line->clearInfiniteAmplitude(&spectrum);
    EXPECT_EQ(line->amplitude(), 0);
    EXPECT_EQ(line->baseline(), 0);
    EXPECT_EQ(line->height(), 0);
    line->setAmplitudeValue(std::nanf(""));
    line->setBaseline(2);
    line->clearInfiniteAmplitude(&spectrum);
    EXPECT_EQ(line->baseline(), 2);

    EXPECT_EQ(line->relativeArea(nullptr), 0);
    line->lineShape()->setLineArea(std::vector<double>{2, 0.1});
    EXPECT_EQ(line->relativeArea(&spectrum), 0);
    // Until the spectrum has an area the ratio reads 0; now the first area value gives 2 / 8 =
    // 0.25.
    spectrum.setSpectrumArea(8);
    EXPECT_EQ(line->relativeArea(&spectrum), 0.25);
    EXPECT_NO_THROW(line->removeFromCluster(&spectrum));
    EXPECT_EQ(Line::lines(nullptr, &spectrum), std::nullopt);
}

TEST(LineAmplitude, LargestSampleNearThePeak) {
    Testing::TestSpectrum spectrum(0, 1e-6);
    const std::vector<double> times{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<float> amplitudes{9, 1, 2, 3, 4, 5, 6, 7, 8, 0.5f};
    // The index is that of the last sample before the peak, and the window reaches three samples
    // to each side, cut at the ends. For 4.5 it just leaves out the 9 at sample 0 and the 8 at
    // sample 8, so the result 7 fixes both edges.
    struct Case {
        double peak;
        float amplitude;
    } const cases[] = {
        {-1, 9},  // before the first sample: samples 0 to 2 (index −1 + 3)
        {10, 8},  // after the last: the last four samples
        {9, 8},   // at the last: the last five
        {4.5, 7}, // index 4: samples 1 to 7
    };
    for (const auto& c : cases) {
        auto line = lineAt(c.peak);
        line->setAmplitudeValue(-1);
        line->updateAmplitude(&spectrum, times, amplitudes, NumericalMethods::NoiseFilter::none, 0);
        EXPECT_EQ(line->amplitude(), c.amplitude) << c.peak;
        EXPECT_EQ(line->lineShape()->amplitudeAtPeak(), line->amplitude()) << c.peak;
    }
    // The maximum has a floor of 0, so samples of −1 replace the earlier 3 by 0.
    auto negative = lineAt(4);
    negative->setAmplitudeValue(3);
    negative->updateAmplitude(&spectrum, times, std::vector<float>(10, -1), NumericalMethods::NoiseFilter::none, 0);
    EXPECT_EQ(negative->amplitude(), 0);

    // Without given samples: the waveform within half a stretch of the peak, background removed.
    spectrum.setSamples(0, 1e-7, std::vector<float>(100, 0.25f));
    spectrum.setBackground(std::make_shared<NumericalMethods::Background>());
    auto fromWaveform = lineAt(5e-6);
    fromWaveform->updateAmplitude(&spectrum, std::nullopt, std::nullopt, NumericalMethods::NoiseFilter::none, 0);
    EXPECT_EQ(fromWaveform->amplitude(), 0.25f);
    // Without a spectrum nothing is updated, even with samples given: the 1 from lineAt stays.
    auto unchanged = lineAt(5e-6);
    unchanged->updateAmplitude(nullptr, times, amplitudes, NumericalMethods::NoiseFilter::none, 0);
    EXPECT_EQ(unchanged->amplitude(), 1);
}
