/*
 * Checks the integration of a spectrum over a range, together with the steps around it: cutting
 * artefacts, clipping, denoising, removing ADC noise and background, and searching for peaks.
 * integrateSpectrum writes its result into the spectrum, so the tests read wfIntegral afterwards,
 * and some store another value first to prove that it is replaced. Most integrals use
 * flatSpectrum, where a sample in the range adds 1 × 10 ns and the expected value is a count of
 * samples. Two tests compare with arrays from a JSON fixture instead. An undefined background
 * makes integration and denoising throw, whereas the peak search logs it and returns nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../correlation/CorrelationSupport.hpp"
#include "DovArerevid/integration/MassSpectrum+Integration.hpp"
#include "DovArerevid/lines/MassSpectrumError.hpp"
#include "IntegrationSupport.hpp"
#include "TestLog/LogCapture.hpp"

using namespace DovArerevid;
using namespace DovArerevid::Testing;
using NumericalMethods::NoiseFilter;

namespace {

using Artefacts = std::vector<std::shared_ptr<Waveforms::ArtefactDefinition>>;

std::shared_ptr<Waveforms::ArtefactDefinition> artefact(double start, double end) {
    return std::make_shared<Waveforms::ArtefactDefinition>(Support::UUID(), "artefact", start, end, 0.0f);
}

// 1001 samples every 10 ns from 0 (stretch 1 µs, shift 0): amplitude 1 in the
// integration range 2.995 µs to 7.007 µs (samples 300 to 700), alternating
// ±0.001 elsewhere, so the noise window (1.80 µs to 2.40 µs) has σ ≈ 0.001.
std::unique_ptr<IntegrationSpectrum> flatSpectrum() {
    auto spectrum = std::make_unique<IntegrationSpectrum>(0, 1e-6);
    std::vector<float> amplitudes(1001);
    for (std::size_t i = 0; i < amplitudes.size(); ++i)
        amplitudes[i] = i % 2 ? 0.001f : -0.001f;
    // This has to follow the alternating fill, which covers the whole array and would otherwise
    // overwrite the plateau.
    for (std::size_t i = 300; i <= 700; ++i)
        amplitudes[i] = 1.0f;
    spectrum->setSamples(0, 10e-9, amplitudes);
    return spectrum;
}

// The first value is a time, the second is not: its square root times the stretch gives the end, 1
// µs · √49.1 ≈ 7.007 µs. Both ends fall between samples, so rounding can't change the count of
// 401.
const std::vector<double> range{2.995e-6, 49.1};

} // namespace

TEST(SpectrumIntegration, MatchesTheNumpyReference) {
    const auto ref = fixture("integration-reference.json");
    IntegrationSpectrum spectrum(0, 1e-6);
    std::vector<float> amplitudes;
    for (double a : numbers(ref, "amplitudes"))
        amplitudes.push_back(float(a));
    spectrum.setSamples(0, number(ref, "dt"), amplitudes);
    integrateSpectrum(spectrum, numbers(ref, "range"), NoiseFilter::none, 0, {});
    // The tolerance is relative, one millionth of the reference, because the amplitudes are single
    // precision.
    EXPECT_NEAR(spectrum.wfIntegral(), number(ref, "integral"), 1e-6 * number(ref, "integral"));
}

TEST(SpectrumIntegration, DenoisingFollowsPywtSym8WithMAD) {
    const auto ref = fixture("integration-reference.json");
    IntegrationSpectrum spectrum(0, 1e-6);
    std::vector<float> amplitudes;
    for (double a : numbers(ref, "amplitudes"))
        amplitudes.push_back(float(a));
    spectrum.setSamples(0, number(ref, "dt"), amplitudes);
    spectrum.setRmsNoise(1.0);
    Waveforms::DenoisingParameters parameters;
    parameters.filter = NoiseFilter::wavelet;
    parameters.waveletFrequencyCutoff = 5;
    parameters.waveletType = NumericalMethods::WlWaveletType::symlet;
    parameters.waveletPar = 8;
    parameters.waveletThreshold = NumericalMethods::WlThresholding::mad;
    const auto denoised = denoisedAmplitudes(spectrum, parameters);
    const auto expected = numbers(ref, "denoised");
    // The loop below indexes both arrays by the same i, so a difference in length has to stop the
    // test here.
    ASSERT_EQ(denoised.size(), expected.size());
    // The two symmlet filters differ in phase conventions: close, not equal.
    double worst = 0, squares = 0, noiseSquares = 0;
    // The largest deviation catches a single bad sample and the sum of squares the overall fit. A
    // quarter of the noisy input's squares means less than half its RMS deviation.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        worst = std::max(worst, std::fabs(denoised[i] - expected[i]));
        squares += std::pow(denoised[i] - expected[i], 2);
        noiseSquares += std::pow(amplitudes[i] - expected[i], 2);
    }
    EXPECT_LT(worst, 0.05);
    // Far closer to the reference than the noisy input is.
    EXPECT_LT(squares, 0.25 * noiseSquares);
}

TEST(SpectrumIntegration, ArtefactsAreCutButTheLastSampleStays) {
    struct Case {
        const char* name;
        Artefacts artefacts;
        double samples; // kept in the range, each worth 1 × 10 ns
    };
    // The cut from 4.005 to 4.055 µs spans the five samples at 4.01 to 4.05 µs but takes six,
    // which leaves 395. In the same way 5.005 to 5.015 µs spans one and takes two, which leaves
    // 393. The artefact from 3.5001 to 3.5009 µs lies between samples 350 and 351 and takes none.
    const Case cases[] = {
        {"none", {}, 401},
        {"wholly outside", {artefact(8e-6, 9e-6), artefact(0, 1e-6)}, 401},
        {"start and end bracket one sample", {artefact(3.5001e-6, 3.5009e-6)}, 401},
        {"inside", {artefact(4.005e-6, 4.055e-6)}, 395},
        {"past the last sample", {artefact(6.905e-6, 8e-6)}, 391},
        // The second cut finds both ends in the gap the first one left.
        {"one after the other", {artefact(4.005e-6, 4.055e-6), artefact(4.005e-6, 4.055e-6)}, 395},
        {"two cuts", {artefact(4.005e-6, 4.055e-6), artefact(5.005e-6, 5.015e-6)}, 393},
        {"everything: one sample left", {artefact(0, 9e-6)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh spectrum, because the integral is stored in it.
        auto spectrum = flatSpectrum();
        integrateSpectrum(*spectrum, range, NoiseFilter::none, 0, c.artefacts);
        // The gap left by a cut adds nothing: 395 samples give 3.95 µs, not the full 4.01 µs. A
        // single remaining sample integrates to 0.
        EXPECT_NEAR(spectrum->wfIntegral(), c.samples * 10e-9, 1e-15);
    }
}

TEST(SpectrumIntegration, ClipsAtTheNoiseSpreadAndNeverStoresANegativeTotal) {
    auto spectrum = flatSpectrum();
    for (std::size_t i = 300; i <= 700; ++i)
        spectrum->sampleAmplitudes[i] = i < 400 ? -1.0f : 0.0f;
    // The 5 is there to be replaced. The clipped sum is negative, so 0 is stored, neither the old
    // value nor the negative one.
    spectrum->setWfIntegral(5);
    integrateSpectrum(*spectrum, range, NoiseFilter::none, 0, {});
    EXPECT_EQ(spectrum->wfIntegral(), 0.0);
    // 100 samples of −1 count as −σ each; 301 samples of 0.01 outweigh them.
    for (std::size_t i = 400; i <= 700; ++i)
        spectrum->sampleAmplitudes[i] = 0.01f;
    integrateSpectrum(*spectrum, range, NoiseFilter::none, 0, {});
    const double sigma = 0.001 * std::sqrt(60.0 / 59.0);                            // ±0.001 over 60 samples, n − 1
    // In numbers this is (3.01 − 0.1008) · 10 ns ≈ 2.909e-8. Without clipping the 100 samples of
    // −1 would outweigh the rest and the result would be 0.
    EXPECT_NEAR(spectrum->wfIntegral(), (301 * 0.01 - 100 * sigma) * 10e-9, 1e-13); // single-precision sums
}

TEST(SpectrumIntegration, SeveralIntervalsWeighEachSampleByItsStep) {
    auto spectrum = flatSpectrum();
    spectrum->severalIntervals = true;
    // Stretch the steps after 5 µs to 20 ns: the step ending at each sample counts.
    for (std::size_t i = 501; i < spectrum->sampleTimes.size(); ++i)
        spectrum->sampleTimes[i] = 5e-6 + double(i - 500) * 20e-9;
    // The range ends at 1 µs · √36.1 ≈ 6.008 µs, between sample 550 at 6.00 µs and sample 551 at
    // 6.02 µs. The total is 3.01 µs; 10 ns for each of the 251 samples would give only 2.51 µs.
    integrateSpectrum(*spectrum, {2.995e-6, 36.1}, NoiseFilter::none, 0, {});
    // Samples 300 … 500 at 10 ns (the first taking the first step), then
    // samples 501 … 550 up to 6.0 µs at 20 ns.
    EXPECT_NEAR(spectrum->wfIntegral(), 201 * 10e-9 + 50 * 20e-9, 1e-14);
}

TEST(SpectrumIntegration, StopsWithoutDataOrNoiseWindow) {
    auto empty = flatSpectrum();
    empty->sampleTimes.clear();
    empty->sampleAmplitudes.clear();
    // The old integral must not survive a spectrum without samples, which gives 0 and no
    // exception.
    empty->setWfIntegral(3);
    EXPECT_NO_THROW(integrateSpectrum(*empty, range, NoiseFilter::none, 0, {}));
    EXPECT_EQ(empty->wfIntegral(), 0.0);
    // A noise window of 6 samples is too few; 7 are enough.
    for (std::size_t kept : {6u, 7u}) {
        auto spectrum = flatSpectrum();
        std::vector<double> times;
        std::vector<float> amplitudes;
        for (std::size_t i = 0; i < spectrum->sampleTimes.size(); ++i) {
            const double t = spectrum->sampleTimes[i];
            const bool inWindow = t >= 1.81e-6 && t <= 2.39e-6;
            // Between 1.81 and 2.39 µs only every fifth sample can stay: 185, 190 … 210 for 6, and
            // 215 as well for 7. The first multiple of 5 in there is 185 and the test for it comes
            // first, so the unsigned i − 185 can't wrap around.
            if (inWindow && (i % 5 != 0 || (i - 185) / 5 >= kept)) continue;
            times.push_back(t);
            amplitudes.push_back(spectrum->sampleAmplitudes[i]);
        }
        spectrum->sampleTimes = times;
        spectrum->sampleAmplitudes = amplitudes;
        integrateSpectrum(*spectrum, range, NoiseFilter::none, 0, {});
        if (kept == 6) {
            EXPECT_EQ(spectrum->wfIntegral(), 0.0);
        } else {
            // The thinned part lies before the range, so all 401 samples of the plateau still
            // count.
            EXPECT_NEAR(spectrum->wfIntegral(), 401 * 10e-9, 1e-14);
        }
    }
}

TEST(SpectrumIntegration, UndefinedBackgroundIsAnError) {
    auto spectrum = flatSpectrum();
    // A background built from two empty optionals has no usable model, and integration must refuse
    // it instead of carrying on without a correction.
    spectrum->setBackground(std::make_shared<NumericalMethods::Background>(std::nullopt, std::nullopt));
    try {
        integrateSpectrum(*spectrum, range, NoiseFilter::none, 0, {});
        FAIL() << "no error";
    } catch (const MassSpectrumError& error) {
        EXPECT_EQ(error.errorCase(), MassSpectrumError::Case::spectrumIntegrationFailed);
        EXPECT_NE(std::string(error.what()).find("Undefined background model User Model"), std::string::npos);
    }
    // A range needs both ends; a single value is the same type of error and not an empty integral.
    EXPECT_THROW(integrateSpectrum(*flatSpectrum(), {2.995e-6}, NoiseFilter::none, 0, {}), MassSpectrumError);
}

TEST(AdcNoise, PatternRepeatsOverTheSamples) {
    IntegrationSpectrum spectrum;
    spectrum.setSamples(0, 1e-9, {0.1f, 0.2f, 0.3f, 0.4f});
    spectrum.waveformObject = Waveforms::Waveform::make();
    spectrum.waveformObject->setRawDataSource(Waveforms::RawDataSource::dnSignal);
    spectrum.waveformObject->setAmplitudeDN(std::vector<uint16_t>{10, 10, 10, 10});
    spectrum.adcNoise = true;
    const std::vector<float> pattern{1, 2, 3};
    // Without a shrinking factor nothing is corrected, and denoising keeps the amplitudes.
    EXPECT_FALSE(removeAdcNoise(spectrum, pattern, nullptr));
    Waveforms::DenoisingParameters parameters;
    parameters.removeADCNoise = true;
    parameters.adcNoise = pattern;
    EXPECT_EQ(denoisedAmplitudes(spectrum, parameters), spectrum.amplitudes());

    // The pattern of three starts again at the fourth sample: 10 − 1, 10 − 2, 10 − 3, 10 − 1. The
    // result comes from the DN values of 10, not from the amplitudes of 0.1 to 0.4.
    spectrum.waveformObject->setPreProcessingShrinking(1);
    EXPECT_EQ(removeAdcNoise(spectrum, pattern, nullptr), (std::vector<float>{9, 8, 7, 9}));
    EXPECT_EQ(adcCorrectedAmplitudes(spectrum, pattern, nullptr), (std::vector<float>{9, 8, 7, 9}));
    EXPECT_EQ(denoisedAmplitudes(spectrum, parameters), (std::vector<float>{9, 8, 7, 9}));
    // From here on one condition is broken at a time and restored before the next: an empty
    // pattern, a shrinking factor of 2, another raw data source, and a spectrum without ADC noise.
    // Each alone must prevent the correction.
    EXPECT_FALSE(removeAdcNoise(spectrum, {}, nullptr));
    spectrum.waveformObject->setPreProcessingShrinking(2);
    EXPECT_FALSE(removeAdcNoise(spectrum, pattern, nullptr));
    spectrum.waveformObject->setPreProcessingShrinking(1);
    spectrum.waveformObject->setRawDataSource(Waveforms::RawDataSource::waveform);
    EXPECT_FALSE(removeAdcNoise(spectrum, pattern, nullptr));
    spectrum.waveformObject->setRawDataSource(Waveforms::RawDataSource::dnSignal);
    spectrum.adcNoise = false;
    EXPECT_FALSE(removeAdcNoise(spectrum, pattern, nullptr));
}

TEST(Denoising, AnExplicitBackgroundWins) {
    IntegrationSpectrum spectrum;
    spectrum.setSamples(0, 1e-9, {1, 2, 3, 4});
    auto own = std::make_shared<NumericalMethods::Background>();
    own->setFlatModel(0.5f);
    spectrum.setBackground(own);
    Waveforms::DenoisingParameters parameters;
    parameters.removeBackground = true;
    // With no background in the parameters the spectrum's own 0.5 is subtracted; the explicit one
    // set below takes off 1 instead.
    EXPECT_EQ(denoisedAmplitudes(spectrum, parameters), (std::vector<float>{0.5f, 1.5f, 2.5f, 3.5f}));
    parameters.background = std::make_shared<NumericalMethods::Background>();
    parameters.background->setFlatModel(1);
    EXPECT_EQ(denoisedAmplitudes(spectrum, parameters), (std::vector<float>{0, 1, 2, 3}));
    // An explicit background that is undefined still wins: the call throws and doesn't fall back
    // to the spectrum's own.
    parameters.background = std::make_shared<NumericalMethods::Background>(std::nullopt, std::nullopt);
    try {
        denoisedAmplitudes(spectrum, parameters);
        FAIL() << "no error";
    } catch (const MassSpectrumError& error) {
        EXPECT_EQ(error.errorCase(), MassSpectrumError::Case::spectrumDenoisingFailed);
    }
}

TEST(Clipping, ClampsIntoTheBounds) {
    std::vector<float> a{-5, -1, 0, 2, 1e31f};
    // The vector is changed in place. Only −5 and 1e31 lie outside the bounds and move to them;
    // the other values stay exactly as they were.
    clipAmplitudes(a, -1.5f, 1.0e30f);
    EXPECT_EQ(a, (std::vector<float>{-1.5f, -1, 0, 2, 1.0e30f}));
}

TEST(PeakSearch, UndefinedBackgroundIsLoggedAndGivesNone) {
    auto spectrum = flatSpectrum();
    spectrum->setBackground(std::make_shared<NumericalMethods::Background>(std::nullopt, std::nullopt));
    const NumericalMethods::PeaksFinder finder(10e-9, {5e-9, 50e-9}, 10, 3, 3, 100e-9, 3);
    TestLog::LogCapture capture("com.tarvik.DovArerevidInfo.MassSpectrum");
    // The same background that makes integrateSpectrum throw gives an empty result here, so the
    // log line is the only sign of the cause.
    EXPECT_FALSE(findPeaks(*spectrum, NumericalMethods::PeaksFinderMethod::localMaxima, {3e-6, 7e-6}, finder));
    EXPECT_NE(capture.text().find("error|Failed to remove background: "), std::string::npos);
    // No samples in the interval: none, silently.
    EXPECT_FALSE(findPeaks(*spectrum, NumericalMethods::PeaksFinderMethod::localMaxima, {20e-6, 30e-6}, finder));
}
