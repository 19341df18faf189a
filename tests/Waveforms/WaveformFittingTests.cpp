/*
 * Takes waveforms through fitting, trend removal, rescaling, denoising and conversion to a remote
 * record. A fit needs samples, a time axis, a noise level and a model; prepareFitParameters then
 * creates the parameter descriptions, and fit reads them and writes its results back into the
 * waveform. Later calls such as takeFittedBaseline or shiftFitTimes change these stored results in
 * place, so the order of steps within a test matters. Failures are checked by type and often by
 * exact text, which makes the messages part of the tested behaviour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "NumericalMethods/signal/Background.hpp"
#include "Support/core/concurrency/CancellationError.hpp"
#include "Waveforms/processing/DataProcessingError.hpp"
#include "Waveforms/processing/Denoising.hpp"
#include "Waveforms/waveform/Waveform.hpp"

using namespace Waveforms;
using C = WaveformModel::Case;

namespace {

// A noisy impact-plasma pulse: 400 samples of 0.05 µs, impact at 5 µs.
std::shared_ptr<Waveform> pulse(float scale = 1.0f, double baseline = 0.0) {
    // The order is amplitude, rise time, decay time, baseline and impact time, with times in
    // seconds; later checks on p[0], p[1], p[3] and p[4] rely on it.
    const std::vector<double> truth{2.0, 1.5e-6, 4.0e-5, 0.0, 5.0e-6};
    std::vector<float> raw(400);
    std::mt19937 generator(11);
    std::normal_distribution<float> noise(0, 0.02f);
    std::vector<double> times(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) times[i] = double(i) * 5e-8;
    const auto curve = WaveformModel(C::noShielding).evaluate(times, truth);
    // The baseline is added before scaling, so signal, noise and baseline all grow by the same
    // factor. The noise level and baseline stored below are multiplied by scale for the same
    // reason.
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = (float(curve[i]) + noise(generator) + float(baseline)) * scale;
    auto w = Waveform::make();
    w->setRawAmplitudesUnsafe(raw);
    w->setT0({0});
    w->setDt({5e-8});
    w->setRmsNoise(0.02 * scale);
    w->setBaseLine(baseline * scale);
    return w;
}

} // namespace

TEST(WaveformFitting, FitsRawAmplitudesAndReadsTheModel) {
    const auto w = pulse(1.0f, 0.3);
    w->setFitModel(WaveformModel(C::noShielding));
    // The model has to be set first, because the descriptions are built for it, and fit throws
    // when none have been prepared.
    w->prepareFitParameters(false);
    ASSERT_TRUE(w->fitParametersInfo());
    // The start amplitude is the highest raw sample less the stored baseline of 0.3, not the raw
    // maximum itself.
    EXPECT_NEAR((*w->fitParametersInfo())[0]->value(), w->maximumRawAmplitude() - 0.3, 1e-6);
    // With no model and no interval passed, the fit uses the model stored in the waveform and its
    // full time range.
    w->fit(std::nullopt, std::nullopt, false, 0);
    ASSERT_TRUE(w->isFitted());
    const auto p = *w->fitParameters();
    EXPECT_NEAR(p[0], 2.0, 0.05);
    EXPECT_NEAR(p[1], 1.5e-6, 0.1e-6);
    EXPECT_NEAR(p[4], 5e-6, 0.05e-6);
    EXPECT_TRUE(w->fitChi2());
    // A value near 1 means that the residuals are as large as the stated noise; a wrong noise
    // scale would move it far away from 1.
    EXPECT_NEAR(*w->fitChi2(), 1.0, 0.3);
    // The fit also writes its results into the descriptions, which is what lets a second
    // preparation continue from them.
    EXPECT_EQ((*w->fitParametersInfo())[0]->value(), p[0]);
    EXPECT_EQ(w->progress()->completedUnitCount(), w->progress()->totalUnitCount());
    ASSERT_TRUE(w->fittedMaximum());
    ASSERT_TRUE(w->fittedRiseTime());
    EXPECT_EQ(w->fittedTimeOfImpact(), p[4]);
    // This model has no image charge term and therefore no dust amplitude to report.
    EXPECT_EQ(w->fittedImpactTimeAndDustAmplitude(), std::nullopt);
    const auto curve = w->fittedCurve({5e-6, 6e-6});
    ASSERT_TRUE(curve);
    // Up to the impact time the model returns the baseline alone. The exact comparison therefore
    // relies on the fitted impact not lying noticeably before 5 µs, which can change with the seed
    // or the noise.
    EXPECT_EQ((*curve)[0], float(p[3]));

    // A second preparation keeps the list and starts from the fitted values.
    const auto list = *w->fitParametersInfo();
    w->prepareFitParameters(false);
    // This compares the shared handles, so it passes only if the same description object is still
    // in the list.
    EXPECT_EQ((*w->fitParametersInfo())[0], list[0]);

    // Taking the baseline returns the fitted value and leaves 0 behind, so the caller can move it
    // elsewhere without counting it twice.
    const auto baseline = w->takeFittedBaseline();
    EXPECT_EQ(baseline, p[3]);
    EXPECT_EQ((*w->fitParameters())[3], 0.0);

    w->shiftFitTimes(1e-6);
    // p is a copy made right after the fit, so it still holds the values from before the baseline,
    // shift and scale calls.
    EXPECT_DOUBLE_EQ((*w->fitParameters())[4], p[4] + 1e-6);
    const auto before = w->fitParameters();
    w->scaleFitAmplitudes(1.0);
    EXPECT_EQ(w->fitParameters(), before);
    w->scaleFitAmplitudes(2.0);
    EXPECT_DOUBLE_EQ((*w->fitParameters())[0], 2 * p[0]);

    w->resetFit();
    // A reset drops the results but keeps the parameter descriptions.
    EXPECT_FALSE(w->isFitted() || w->fitParameters() || w->fitChi2());
    EXPECT_TRUE(w->fitParametersInfo());
    EXPECT_EQ(w->fittedMaximum(), std::nullopt);
}

TEST(WaveformFitting, TableWaveformsFitInFemtoUnits) {
    // Physical amplitudes in coulombs: the fit sees them × 1e15 and stores them back in coulombs.
    const auto raw = pulse();
    auto w = Waveform::make();
    w->setRawDataSource(RawDataSource::dnSignal);
    // These constant samples only give the waveform its DN data; the fit has to use the physical
    // amplitudes set below, as a constant signal would not yield the expected pulse.
    w->setAmplitudeDN(std::vector<uint16_t>(400, 1));
    w->setRawDataConversionMethod(RawDataConversionMethod::table);
    std::vector<float> physical = raw->rawAmplitudesUnsafe();
    for (float& x : physical) x *= 1e-15f;
    w->setAmplitudes(physical);
    // The pulse noise of 0.02 shrinks with the amplitudes: 0.02 · 1e-15 = 2e-17.
    w->setPhysicalRmsNoise(2e-17f);
    w->setT0({0});
    w->setDt({5e-8});
    w->setFitModel(WaveformModel(C::noShielding));
    w->prepareFitParameters(false);
    w->fit(std::nullopt, std::nullopt, false, 0);
    ASSERT_TRUE(w->isFitted());
    EXPECT_NEAR((*w->fitParameters())[0], 2.0e-15, 0.05e-15);
    // Only amplitudes change unit for the fit, so the rise time comes back in seconds as before.
    EXPECT_NEAR((*w->fitParameters())[1], 1.5e-6, 0.1e-6);
    // The descriptions have to be converted back as well, or they would hold 2.0 next to a result
    // of 2.0e-15.
    EXPECT_NEAR((*w->fitParametersInfo())[0]->value(), 2.0e-15, 0.05e-15);
}

TEST(WaveformFitting, RefusesWhatCannotBeFitted) {
    const auto w = pulse();
    w->fit(std::nullopt, std::nullopt, false, 0); // model none: nothing to do
    EXPECT_FALSE(w->fitParameters());

    w->setFitModel(WaveformModel(C::noShielding));
    try {
        w->fit(std::nullopt, std::nullopt, false, 0);
        // Without this the test would pass when nothing is thrown, since the catch block would
        // simply be skipped.
        FAIL();
    } catch (const DataProcessingError& e) {
        EXPECT_EQ(e.text(), "No fit parameters have been provided.");
    }
    w->prepareFitParameters(false);
    try {
        // An interval ending at sample 8 is too short, while the one ending at sample 9 further
        // down gets as far as the cancellation.
        w->fit(std::nullopt, Waveform::Interval{0, 8 * 5e-8}, false, 0);
        FAIL();
    } catch (const DataProcessingError& e) {
        EXPECT_EQ(e.text(), "Insufficient number of data points for fitting waveform");
    }
    // Passing the model directly does not help a waveform that has no samples.
    EXPECT_THROW(Waveform::make()->fit(WaveformModel(C::noShielding), std::nullopt, false, 0), DataProcessingError);

    // The progress is cancelled before the fit begins, so the fit must not discard that state when
    // it starts.
    w->progress()->cancel();
    try {
        w->fit(std::nullopt, Waveform::Interval{0, 9 * 5e-8}, false, 0);
        FAIL();
    } catch (const DataProcessingError& e) {
        EXPECT_EQ(e.text(), "The fit failed with error: Canceled fit");
    }
    EXPECT_FALSE(w->isFitted());
}

TEST(WaveformFitting, NonFiniteResultsAreReportedAsErrors) {
    // A pulse whose decay time reads the amplitude: the fitter meets infinite
    // values or gives non-finite results; the caller sees an error either way.
    const auto w = pulse();
    w->setFitModel(WaveformModel(C::noShielding));
    w->prepareFitParameters(false);
    const auto info = *w->fitParametersInfo(); // shared descriptions: changes reach the waveform
    info[2]->setLimited({false, false});
    info[2]->setValue(std::nan(""));
    try {
        w->fit(std::nullopt, std::nullopt, false, 0);
        FAIL();
    } catch (const DataProcessingError& e) {
        EXPECT_EQ(e.text(), "The fit failed with error: Failed due to infinite parameter");
    }
    // A fitter result with NaN or infinite values is an error, not a silent success.
    try {
        // Both lists are examined: here the NaN is in the first, further down an infinity in the
        // second alone is enough. The message prints the first list.
        requireFiniteFit({1, std::nan("")}, {1, 1});
        FAIL();
    } catch (const DataProcessingError& e) {
        EXPECT_EQ(e.errorCase(), DataProcessingError::Case::failedFit);
        EXPECT_EQ(e.text(), "Fit failed because not all parameters are finite: [1, nan]");
    }
    EXPECT_THROW(requireFiniteFit({1, 2}, {1, INFINITY}), DataProcessingError);
    EXPECT_NO_THROW(requireFiniteFit({1, 2}, {1, 1}));
    EXPECT_FALSE(w->isFitted());
}

TEST(WaveformFitting, TrendFits) {
    auto w = Waveform::make();
    std::vector<float> raw(200);
    // The line climbs by 2000 per second, from 0.01 to about 0.05 over the 200 samples.
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = 0.01f + 2000.0f * float(i) * 1e-7f;
    w->setRawAmplitudesUnsafe(raw);
    w->setT0({0});
    w->setDt({1e-7});
    w->setRmsNoise(0.01);
    w->fitTrend(TrendingModel::linear, {0, 1}, {});
    ASSERT_TRUE(w->trendingModelParameters());
    // The fitted intercept moves into the waveform's baseline, and the stored parameter becomes
    // exactly 0 so that the offset is not applied twice.
    EXPECT_EQ((*w->trendingModelParameters())[0], 0.0f);
    EXPECT_NEAR(w->baseLine(), 0.01, 1e-4);
    EXPECT_NEAR((*w->trendingModelParameters())[1], 2000, 1);
    const auto unchanged = w->trendingModelParameters();
    // A linear trend has two parameters; with three entries in this list the call leaves the
    // earlier result alone.
    w->fitTrend(TrendingModel::linear, {0, 1, 2}, {});
    EXPECT_EQ(w->trendingModelParameters(), unchanged);
    w->resetTrend();
    EXPECT_FALSE(w->trendingModelParameters());
}

TEST(WaveformRescale, ScalesFeaturesAndStoresTheNewFactor) {
    auto w = Waveform::make();
    w->setConversionFactor(0.5f);
    w->setPhysicalMaximumAmplitude(Waveform::Pair{1, 4});
    double seen = 0;
    // The argument is the inverse of the stored factor: 4 becomes 0.25. The callback receives new
    // over old, 0.25 / 0.5 = 0.5, and the second number of the maximum pair is scaled by it while
    // the first, a time, stays.
    w->changeConversionFactor(4.0, [&](Waveform&, double r) { seen = r; });
    EXPECT_EQ(seen, 0.5);
    EXPECT_EQ(w->physicalMaximumAmplitude(), (Waveform::Pair{1, 2}));
    EXPECT_EQ(w->conversionFactor(), 0.25f);
}

TEST(Denoising, BackgroundOffsetPatternAndFilter) {
    DenoisingParameters parameters;
    parameters.offset = 1.5f;
    const Denoising withOffset(parameters);
    EXPECT_EQ(withOffset.denoise({1, 2, 3}, {0, 1, 2}, nullptr, 1), (std::vector<float>{2.5, 3.5, 4.5}));
    // Once background removal is on, the offset is no longer added, so the samples come back
    // unchanged.
    parameters.removeBackground = true;
    EXPECT_EQ(Denoising(parameters).denoise({1, 2, 3}, {0, 1, 2}, nullptr, 1), (std::vector<float>{1, 2, 3}));

    std::vector<float> row(256);
    // The table row maps each DN value to half of it, which keeps the expected voltages easy to
    // work out.
    for (int k = 0; k < 256; ++k) row[k] = 0.5f * float(k);
    parameters = DenoisingParameters();
    parameters.removeADCNoise = true;
    parameters.adcNoise = {1, 2, 3};
    parameters.dn2v = std::make_shared<ConversionTable>("t", "", 0, std::vector<ConversionTable::Row>{row},
                                                        std::vector<int64_t>{});
    // The pattern is subtracted before conversion and repeats after its three entries: 10 - 1 = 9
    // gives 4.5, then 8 gives 4, 7 gives 3.5, and the fourth sample starts over. Seven samples
    // make the pattern wrap twice.
    const auto volts = Denoising(parameters).denoiseDN({10, 10, 10, 10, 10, 10, 10}, std::vector<double>(7, 0), nullptr, 1);
    EXPECT_EQ(volts, (std::vector<float>{4.5, 4, 3.5, 4.5, 4, 3.5, 4.5}));
    parameters.dn2v = std::make_shared<ConversionTable>();
    EXPECT_THROW(Denoising(parameters).denoiseDN({1}, {0}, nullptr, 1), ConversionTableError);

    // A waveform whose DN samples were shrunk is denoised on its physical amplitudes.
    auto w = Waveform::make();
    w->setRawDataSource(RawDataSource::dnSignal);
    w->setAmplitudeDN(std::vector<uint16_t>{10, 10});
    w->setPreProcessingShrinking(2);
    w->setT0({0});
    w->setDt({1});
    parameters.dn2v = std::make_shared<ConversionTable>("t", "", 0, std::vector<ConversionTable::Row>{row},
                                                        std::vector<int64_t>{});
    // Neither pattern nor table is applied here, so both samples stay at 10. Clearing the
    // shrinking below brings back the DN route with (10 - 1) / 2 = 4.5 and (10 - 2) / 2 = 4.
    EXPECT_EQ(Denoising(parameters).denoise(*w, nullptr), (std::vector<float>{10, 10}));
    w->setPreProcessingShrinking(std::nullopt);
    EXPECT_EQ(Denoising(parameters).denoise(*w, nullptr), (std::vector<float>{4.5, 4}));

    // The smoothing filter runs from four samples on; a cancelled run ends with
    // the cancellation every module knows, not an error of its own.
    DenoisingParameters smooth;
    smooth.filter = NumericalMethods::NoiseFilter::smooth;
    smooth.filterDepth = 3;
    EXPECT_NE(Denoising(smooth).denoise({0, 9, 0, 9, 0}, std::vector<double>(5, 0), nullptr, 1),
              (std::vector<float>{0, 9, 0, 9, 0}));
    EXPECT_EQ(Denoising(smooth).denoise({0, 9, 0}, std::vector<double>(3, 0), nullptr, 1),
              (std::vector<float>{0, 9, 0}));
    // Three samples are too few for the filter, so the cancellation has to be noticed even when no
    // smoothing takes place.
    EXPECT_THROW(Denoising(smooth, [] { return true; }).denoise({0, 9, 0}, {0, 0, 0}, nullptr, 1),
                 Support::CancellationError);
}

TEST(WaveformType, NamesGainsAndNoise) {
    // The strict conversion reports an unassigned number as empty, while the database conversion
    // below turns 42 into undefined.
    EXPECT_EQ(Support::fromRaw<WaveformType>(11), std::nullopt);
    EXPECT_EQ(Support::fromRaw<WaveformType>(100), WaveformType::other);
    EXPECT_EQ(Support::DatabaseValue<WaveformType>::fromDatabase(42), WaveformType::undefined);
    // A value of 10.5 still counts as gain 10, the middle one of the three in size, but 10.75 is
    // too far away.
    EXPECT_EQ(waveformType(10.5, {100, 1, 10}), WaveformType::midGainWaveform);
    EXPECT_EQ(waveformType(10.75, {100, 1, 10}), std::nullopt);
    EXPECT_EQ(waveformType(5.2, {5}), WaveformType::highGainWaveform);
    // Four gains cannot be mapped to a gain type, even though 1 is in the list.
    EXPECT_EQ(waveformType(1, {1, 2, 3, 4}), std::nullopt);
    EXPECT_FALSE(isTimeOfFlight(WaveformType::other) || isAuxiliary(WaveformType::other));
    EXPECT_FALSE(isTimeOfFlight(WaveformType::undefined) || isAuxiliary(WaveformType::undefined));
    EXPECT_TRUE(isAuxiliary(WaveformType::secondaryTargetWaveform));
    EXPECT_EQ(abbreviation(WaveformType::secondaryTargetWaveform), "QT2");
    // The sample 100 gives √(100 / 4) = 5. Zero and negative samples get 1, so no uncertainty is
    // zero or the root of a negative number.
    EXPECT_EQ(uncertainties(WaveformNoise::poisson, std::vector<double>{-4, 0, 100}, 1, 4),
              (std::vector<double>{1, 1, 5}));
    EXPECT_EQ(uncertainties(WaveformNoise::gaussian, std::vector<float>{-4, 0, 100}, 1, 4),
              (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(displayOrder().size(), 12u);
}

#include "Support/core/coding/JSONDecoder.hpp"
#include "remote-model/PayloadCodec.hpp"
#include "Waveforms/waveform/WaveformRemoteRecord.hpp"

TEST(WaveformRemoteRecord, FieldsFollowTheWaveform) {
    auto w = Waveform::make();
    w->setRawDataSource(RawDataSource::dnSignal);
    w->setAmplitudeDN(std::vector<uint16_t>{1, 2, 3});
    w->setRawDataConversionMethod(RawDataConversionMethod::factor);
    w->setConversionFactor(2);
    w->setT0({0});
    w->setDt({1e-7});
    w->setBaseLine(12.5);
    w->setRmsNoise(-12.5);
    w->setRawMaximumAmplitude(Waveform::Pair{1, 3});
    w->setPhysicalMaximumAmplitude(Waveform::Pair{1e-7, 6});
    w->setFitModel(WaveformModel(C::triangularGridFeature));
    w->setFitParametersInfo(Waveform::ParameterList{NumericalMethods::ParameterInfo::make()});
    w->setQorGainSwitchTimes(Waveform::Pair{1e-6, 2e-6});
    const auto none = remoteRecord(*w, Support::UUID(), Support::UUID(), std::nullopt,
                                   HaldenModels::CompressionAlgorithm::none);
    // DN samples 1, 2 and 3 times the factor 2 give 2, 4 and 6, written as little-endian 32-bit
    // floats; 2.0 is 0x40000000. The DN samples follow below as little-endian 16-bit integers.
    EXPECT_EQ(none.amplitudes, (Support::Data(std::vector<uint8_t>{0, 0, 0, 0x40, 0, 0, 0x80, 0x40, 0, 0, 0xC0, 0x40})));
    EXPECT_EQ(none.amplitudesDN, (Support::Data(std::vector<uint8_t>{1, 0, 2, 0, 3, 0})));
    // Start and step describe an equidistant waveform completely, so no time list is sent.
    EXPECT_FALSE(none.times);
    // Halves round away from zero, 12.5 to 13 and -12.5 to -13; rounding to even would give 12.
    EXPECT_EQ(none.baselineDN, 13);
    EXPECT_EQ(none.rmsNoiseDN, -13);
    EXPECT_EQ(none.maximumAmplitudeDN, 3);
    EXPECT_EQ(none.maximumAmplitude, 6);
    EXPECT_EQ(none.fitModel, HaldenModels::WaveformModel::none);
    EXPECT_FALSE(none.fitParameters);
    EXPECT_TRUE(none.fitParametersInfo);
    // Switch times are stored, but they are sent only once the changed-gain flag is set, as the
    // second record shows.
    EXPECT_FALSE(none.changedGain);
    EXPECT_EQ(none.id, w->uuid());

    w->setChangedGain(true);
    w->setRawDataSource(RawDataSource::waveform);
    w->setRawAmplitudesUnsafe({1, 2, 3});
    // The steps are 1e-7 and 2e-7, so start and step alone can no longer describe the time axis.
    w->setSampleTimes(std::vector<double>{0, 1e-7, 3e-7});
    const auto zlib = remoteRecord(*w, Support::UUID(), Support::UUID(), 1.0f, HaldenModels::CompressionAlgorithm::zlib);
    // The DN fields belong to a DN source and disappear when the source is a plain waveform.
    EXPECT_FALSE(zlib.baselineDN || zlib.maximumAmplitudeDN);
    EXPECT_EQ(zlib.changedGain, R"({"qorGainSwitchTimes":[1e-06,2e-06],"qorStagnatedSwitch":false})");
    ASSERT_TRUE(zlib.times);
    // A waveform that is not equidistant sends its sample times.
    const auto times = HaldenModels::decompress(HaldenModels::CompressionAlgorithm::zlib, *zlib.times);
    ASSERT_EQ(times.size(), 24u);
    double second;
    // The second of three 8-byte doubles starts at byte 8; copying it avoids an unaligned read
    // from the byte buffer.
    std::memcpy(&second, times.data() + 8, 8);
    EXPECT_EQ(second, 1e-7);
    EXPECT_EQ(HaldenModels::decompress(HaldenModels::CompressionAlgorithm::zlib, zlib.amplitudes).size(), 12u);

    try {
        remoteRecord(*w, Support::UUID(), Support::UUID(), std::nullopt, HaldenModels::CompressionAlgorithm::lzfse);
        FAIL();
    } catch (const HaldenWaveformError& e) {
        // Searching backwards from position 0 tests for a prefix, which leaves the underlying
        // cause at the end of the message open.
        EXPECT_EQ(std::string(e.text()).rfind("Lempel–Ziv Finite State Entropy applied to Data(12 bytes) caused error: ", 0),
                  0u);
    }
    const auto summary = remoteSummary(*w, Support::UUID(), Support::UUID());
    // A summary carries the record without sample data, so there is nothing to compress.
    EXPECT_TRUE(summary.amplitudes.empty());
    EXPECT_FALSE(summary.amplitudesDN || summary.times);
    EXPECT_EQ(summary.compression, HaldenModels::CompressionAlgorithm::none);
}
