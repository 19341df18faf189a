/*
 * Runs the numerical operations of a spectrum on small synthetic waveforms and compares the
 * results with precomputed or hand-checkable numbers. Most tests fill the waveform with samples,
 * start times and steps, choose a background model, call one operation and read the result from
 * the spectrum, its background or its channel. The integral also announces itself by
 * notifications, whose order is recorded, and noise and baseline are followed through their
 * publishers. Failure paths matter as much as values: depending on the operation, bad input gives
 * zero, no result, a log line or an exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <set>
#include <thread>
#include <vector>

#include "Support/core/concurrency/NotificationCenter.hpp"
#include "TestLog/LogCapture.hpp"
#include "Waveforms/processing/DataProcessingError.hpp"
#include "events/spectrum/Spectrum.hpp"

using Events::Spectrum;
using NumericalMethods::Background;
using NumericalMethods::NoiseFilter;

namespace {

// Stretch 1e-6 s/√u and shift 2e-7 s: the noise window (masses 3.25 to
// 5.75) runs from 2.0028e-6 s to 2.5979e-6 s; a range takes the samples
// nearest to its bounds.
constexpr double stretch = 1e-6, shift = 2e-7;

// A flat level of 0.05 V with a small deterministic ripple, two peaks at 5 µs
// and 7 µs and a dip at 4 µs. The numbers below were computed from the same
// formula with numpy (float32 samples, float64 sums, ddof 1) by
// data/processing_reference.py.
float sample(size_t i, double t) {
    // The ripple depends on the sample index and not on the time, so the same instant gets a
    // different ripple when the step changes. That is why the segmented signal has its own
    // expected integral.
    double v = 0.05 + 0.01 * std::sin(0.7 * double(i)) * std::cos(1.3 * double(i));
    v += 0.5 * std::exp(-std::pow((t - 5e-6) / 3e-8, 2)) + 0.3 * std::exp(-std::pow((t - 7e-6) / 5e-8, 2)) -
         0.2 * std::exp(-std::pow((t - 4e-6) / 4e-8, 2));
    return float(v);
}

// The signal on one segment of 1200 samples 10 ns apart, or on two segments
// (600 at 10 ns, then 300 at 20 ns from 6 µs).
std::shared_ptr<Spectrum> signalSpectrum(bool segmented = false) {
    auto spectrum = Spectrum::make();
    spectrum->storeStretchParameter(stretch);
    spectrum->storeShiftParameter(shift);
    std::vector<double> times;
    if (segmented) {
        // The first segment ends at 5.99 µs and the second starts at 6 µs, so the times rise
        // without overlap across the change of step.
        for (int i = 0; i < 600; ++i)
            times.push_back(i * 1e-8);
        for (int j = 0; j < 300; ++j)
            times.push_back(6e-6 + j * 2e-8);
    } else {
        for (int i = 0; i < 1200; ++i)
            times.push_back(i * 1e-8);
    }
    std::vector<float> amplitudes;
    for (size_t i = 0; i < times.size(); ++i)
        amplitudes.push_back(sample(i, times[i]));
    const auto channel = spectrum->waveform();
    channel->setRawAmplitudes(amplitudes);
    if (segmented) {
        // One start time and one step per segment; the two lists must have the same length.
        channel->setT0({0.0, 6e-6});
        channel->setDt({1e-8, 2e-8});
    } else {
        channel->setT0({0.0});
        channel->setDt({1e-8});
    }
    spectrum->background()->setModel(Background::BackgroundModel::flat);
    // The same level as the constant in the sample formula, so removing the background leaves the
    // ripple, the peaks and the dip around zero.
    spectrum->background()->setFlatModel(0.05f);
    return spectrum;
}

// Counts the spectrum's integral notifications in the order they come.
struct IntegralNotifications {
    // The observers write through this, so the object must stay where it was built while
    // notifications can arrive; a copy would leave them appending to the first one.
    explicit IntegralNotifications(const std::shared_ptr<Spectrum>& spectrum) {
        auto& center = Support::NotificationCenter::defaultCenter();
        will = center.addObserver(Spectrum::integralWillChange(), spectrum, [this](const auto&) { order += "w"; });
        did = center.addObserver(Spectrum::integralDidChange(), spectrum, [this](const auto&) { order += "d"; });
    }
    std::string order;
    Support::NotificationCenter::Token will, did;
};

// Passes each interval on as given, even a reversed one, so the code under test decides what to do
// with it.
std::vector<std::shared_ptr<Waveforms::ArtefactDefinition>>
artefacts(const std::vector<std::pair<double, double>>& intervals) {
    std::vector<std::shared_ptr<Waveforms::ArtefactDefinition>> list;
    for (const auto& [start, end] : intervals)
        list.push_back(std::make_shared<Waveforms::ArtefactDefinition>(Support::UUID(), "a", start, end, 0.0f));
    return list;
}

} // namespace

TEST(SpectrumProcessing, IntegralMatchesNumpy) {
    struct Case {
        const char* name;
        bool segmented;
        std::vector<std::pair<double, double>> cut;
        double expected;
    };
    // The range is in seconds; 99 lies far past the last sample near 12 µs and so means up to the
    // end. Each peak has an area of height × width × √π: 0.5 × 3e-8 × 1.772 and 0.3 × 5e-8 × 1.772
    // both give about 2.66e-8. Cutting out the first one therefore lowers the integral from
    // 5.61e-8 to 2.95e-8.
    const Case cases[] = {
        {"one segment", false, {}, 5.614577698055655e-08},
        // The peak at 5 µs cut out; a reversed interval cuts nothing.
        {"artefacts", false, {{4.905e-6, 5.105e-6}, {7.205e-6, 6.805e-6}}, 2.951503405813128e-08},
        {"two segments", true, {}, 5.61998895509169e-08},
    };
    for (const auto& c : cases) {
        const auto spectrum = signalSpectrum(c.segmented);
        IntegralNotifications notes(spectrum);
        spectrum->integrateSpectrumWafeform({1.03e-7, 99}, NoiseFilter::none, 0, artefacts(c.cut));
        // The tolerance is relative because the integrals are near 1e-8, where a usual absolute
        // tolerance would accept zero.
        EXPECT_NEAR(spectrum->wfIntegral(), c.expected, c.expected * 1e-5) << c.name;
        EXPECT_EQ(notes.order, "wd") << c.name;
    }
    // A sample that is not a number in the noise window, before the
    // integration window: no spread, so the dip at 4 µs is not clipped.
    const auto unclipped = signalSpectrum();
    auto raw = unclipped->waveform()->rawAmplitudes();
    // Sample 230 lies at 2.3 µs, inside the noise window, while the integration starts at 2.7 µs,
    // so the value spoils only the noise estimate. With the dip counted, about 0.2 × 4e-8 × 1.772
    // = 1.42e-8 is taken off the two peaks, which explains the lower result of 3.91e-8.
    raw[230] = NAN;
    unclipped->waveform()->setRawAmplitudes(raw);
    unclipped->integrateSpectrumWafeform({2.7e-6, 99}, NoiseFilter::none, 0, {});
    EXPECT_NEAR(unclipped->wfIntegral(), 3.9145308621227744e-08, 3.9145308621227744e-08 * 1e-5);
}

TEST(SpectrumProcessing, IntegralShortfallsLeaveZero) {
    struct Case {
        const char* name;
        double dt;
        std::vector<double> range;
        std::vector<std::pair<double, double>> cut;
        bool positive;
    };
    // At 100 ns the samples nearest to the noise window's bounds are 20 and 26, which makes seven.
    // At 120 ns they are 17 and 22, which makes six.
    const Case cases[] = {
        // 7 noise samples at 100 ns suffice, 6 at 120 ns do not.
        {"seven noise samples", 1e-7, {1.03e-7, 99}, {}, true},
        {"six noise samples", 1.2e-7, {1.03e-7, 99}, {}, false},
        {"artefact over the window keeps one sample", 1e-8, {1.03e-7, 99}, {{0.0, 2e-5}}, false},
        {"one window value", 1e-8, {1.05e-7}, {}, false},
    };
    for (const auto& c : cases) {
        const auto spectrum = Spectrum::make();
        spectrum->storeStretchParameter(stretch);
        spectrum->storeShiftParameter(shift);
        std::vector<float> amplitudes;
        // The sample count follows the step, so each case covers about 12 µs and contains both
        // peaks.
        const size_t n = size_t(1.2e-5 / c.dt);
        for (size_t i = 0; i < n; ++i)
            amplitudes.push_back(sample(i, double(i) * c.dt) - 0.05f);
        spectrum->waveform()->setRawAmplitudes(amplitudes);
        spectrum->waveform()->setT0({0.0});
        spectrum->waveform()->setDt({c.dt});
        // A starting value other than zero shows that a shortfall writes zero; an early return
        // that kept the old integral would fail the check.
        spectrum->setWfIntegral(3.0);
        IntegralNotifications notes(spectrum);
        spectrum->integrateSpectrumWafeform(c.range, NoiseFilter::none, 0, artefacts(c.cut));
        EXPECT_EQ(spectrum->wfIntegral() > 0, c.positive) << c.name;
        EXPECT_GE(spectrum->wfIntegral(), 0.0) << c.name;
        // Both notifications come even when nothing can be integrated, so observers that saw the
        // first can rely on the second.
        EXPECT_EQ(notes.order, "wd") << c.name;
    }
}

TEST(SpectrumProcessing, IntegralOfANegativeSignalIsZeroAndBackgroundErrorsPassAfterBothNotifications) {
    const auto negative = signalSpectrum();
    // The level of 1.0 is above the highest sample, about 0.56, so every value is negative once
    // the background is removed. The integral must then be zero and not a negative area.
    negative->background()->setFlatModel(1.0f);
    negative->integrateSpectrumWafeform({1.03e-7, 99}, NoiseFilter::none, 0, {});
    EXPECT_EQ(negative->wfIntegral(), 0.0);

    const auto broken = signalSpectrum();
    broken->setWfIntegral(2.0);
    // The user model is chosen without any times or amplitudes, so evaluating the background
    // throws.
    broken->background()->setModel(Background::BackgroundModel::userAssigned);
    IntegralNotifications notes(broken);
    EXPECT_THROW(broken->integrateSpectrumWafeform({1.03e-7, 99}, NoiseFilter::none, 0, {}),
                 Background::BackgroundError);
    EXPECT_EQ(notes.order, "wd");
    // The earlier 2.0 is gone although the call threw, so no outdated integral survives a failed
    // run.
    EXPECT_EQ(broken->wfIntegral(), 0.0);
}

TEST(SpectrumProcessing, NoiseAndBaselineMatchNumpy) {
    // Flat model: the waveform's statistics over the nearest samples 200 … 260.
    const auto flat = signalSpectrum();
    std::vector<double> noise, baselines;
    auto a = flat->rmsNoisePublisher().sink([&](const Spectrum::Voltage& v) { noise.push_back(v.value); });
    auto b = flat->baselinePublisher().sink([&](double v) { baselines.push_back(v); });
    flat->estimateBaseline();
    EXPECT_NEAR(flat->background()->flatModel(), 0.049875625271777635, 1e-7);
    EXPECT_NEAR(flat->rmsNoise(), 0.005066437928757923, 1e-8);
    // One value arrives on subscribing and one from the estimate. A third would mean that the
    // noise was published more than once.
    ASSERT_EQ(noise.size(), 2u);
    EXPECT_EQ(noise.back(), flat->rmsNoise());
    EXPECT_EQ(baselines.back(), flat->baseLine());

    // Any other model: the spread of the same samples, the flat level untouched.
    const auto plain = signalSpectrum();
    // The spread does not depend on the level, so the expected noise is the same as with the flat
    // model; only the writing of the level differs.
    plain->background()->setModel(Background::BackgroundModel::none);
    plain->estimateBaseline();
    EXPECT_NEAR(plain->rmsNoise(), 0.005066437928757923, 1e-8);
    EXPECT_EQ(plain->background()->flatModel(), 0.05f);
}

TEST(SpectrumProcessing, ATableConvertedWaveformGetsItsPhysicalBaselineAndNoise) {
    // Digital numbers converted by table: the statistics go to the physical
    // baseline and noise, and the flat level follows them; the raw baseline
    // and noise stay.
    const auto spectrum = signalSpectrum();
    const auto channel = spectrum->waveform();
    // Taken before the data source changes, because these voltages are put back below as the
    // result of the table conversion.
    const auto volts = channel->amplitudes();
    channel->setRawDataSource(Waveforms::RawDataSource::dnSignal);
    // A constant 600 has no spread and a mean of 600, so the expected statistics can only come
    // from the voltages.
    channel->setAmplitudeDN(std::vector<uint16_t>(volts.size(), 600));
    channel->setRawDataConversionMethod(Waveforms::RawDataConversionMethod::table);
    channel->setAmplitudes(volts);
    // Raw values unlike any computed result, so an estimate written to the wrong pair of fields
    // would show.
    channel->setBaseLine(512);
    channel->setRmsNoise(3);
    spectrum->estimateBaseline();
    EXPECT_NEAR(channel->physicalBaseline(), 0.049875625271777635, 1e-7);
    EXPECT_EQ(spectrum->background()->flatModel(), channel->physicalBaseline());
    EXPECT_EQ(channel->baseLine(), 512);
    // The integral then takes the signal above that level.
    spectrum->integrateSpectrumWafeform({1.03e-7, 99}, NoiseFilter::none, 0, {});
    EXPECT_GT(spectrum->wfIntegral(), 0.0);

    // Any other model: the spread is the physical noise the spectrum reports.
    spectrum->background()->setModel(Background::BackgroundModel::none);
    // Puts a wrong noise in place first; otherwise the value left by the estimate above would
    // satisfy the check without a new calculation.
    channel->setPhysicalRmsNoise(1.0f);
    spectrum->estimateBaseline();
    EXPECT_NEAR(spectrum->rmsNoise(), 0.005066437928757923, 1e-8);
    EXPECT_EQ(channel->rmsNoise(), 3);
}

TEST(SpectrumProcessing, NoiseEstimateErrors) {
    const auto flat = signalSpectrum();
    // A try block is used because the case inside the error is checked too, which EXPECT_THROW
    // does not do.
    try {
        flat->estimateNoiseAmplitude({2e-6});
        FAIL() << "one time is no range";
    } catch (const Waveforms::DataProcessingError& error) {
        EXPECT_EQ(error.errorCase(), Waveforms::DataProcessingError::Case::invalidIntervalBoundaries);
    }
    const auto user = signalSpectrum();
    // The range is valid here, so the error comes from the user model that has no data.
    user->background()->setModel(Background::BackgroundModel::userAssigned);
    EXPECT_THROW(user->estimateNoiseAmplitude({2e-6, 2.5e-6}), Background::BackgroundError);
    // No samples for a reversed range: nothing published, no error.
    const auto none = signalSpectrum();
    none->background()->setModel(Background::BackgroundModel::none);
    int sent = 0;
    auto token = none->rmsNoisePublisher().sink([&](const auto&) { ++sent; });
    none->estimateNoiseAmplitude({3e-6, 2e-6});
    // The single value is the one delivered on subscribing; the estimate itself adds none.
    EXPECT_EQ(sent, 1);
}

TEST(SpectrumProcessing, AmplitudesAndTheirExtremes) {
    const auto spectrum = Spectrum::make();
    spectrum->waveform()->setRawAmplitudes({3, 1, 4, 1, 5, 9, 2, 9});
    spectrum->waveform()->setT0({0.0});
    spectrum->waveform()->setDt({1.0});
    // Rejected are ranges without exactly two bounds, of zero width, reversed, or with a bound
    // that is not a number. They give no value at all, which a caller can tell from an empty list.
    for (const auto& range : std::vector<std::vector<double>>{{}, {1}, {1, 2, 3}, {2, 2}, {3, 1}, {1, NAN}})
        EXPECT_FALSE(spectrum->getAmplitudes(range)) << range.size();
    // Both bounds are included: at one sample per second, 1 to 3 takes samples 1, 2 and 3.
    EXPECT_EQ(spectrum->getAmplitudes({1, 3}), (std::vector<float>{1, 4, 1}));
    const auto [values, positions] = spectrum->getAmplitudeRange();
    // The smallest value comes first, then the largest. 1 occurs at 1 and 3 and 9 at 5 and 7; the
    // first position counts in each case.
    EXPECT_EQ(values, (std::vector<float>{1, 9}));
    EXPECT_EQ(positions, (std::vector<int64_t>{1, 5}));
    const auto [noValues, noPositions] = Spectrum::make()->getAmplitudeRange();
    EXPECT_TRUE(noValues.empty());
    EXPECT_TRUE(noPositions.empty());
}

TEST(SpectrumProcessing, GainStageByNameIsAddedOnce) {
    const auto spectrum = Spectrum::make();
    // An unknown name appends a stage and returns its index; a known name returns the index it
    // already has.
    EXPECT_EQ(spectrum->getGainStageWaveformIndex("low"), 0);
    EXPECT_EQ(spectrum->getGainStageWaveformIndex("low"), 0);
    EXPECT_EQ(spectrum->getGainStageWaveformIndex("high"), 1);
    const auto stages = spectrum->gainStageWaveforms();
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[0]->name(), "low");
    EXPECT_EQ(stages[0]->rawDataSource(), Waveforms::RawDataSource::waveform);
    EXPECT_EQ(stages[0]->rawDataConversionMethod(), Waveforms::RawDataConversionMethod::factor);
    EXPECT_EQ(stages[0]->conversionFactor(), 1.0f);

    // Eight threads, started together, asking for the same names add each name once.
    const auto shared = Spectrum::make();
    // The count must equal the number of threads: with fewer threads, those waiting at the latch
    // would never be released.
    std::latch start(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int k = 0; k < 200; ++k)
                shared->getGainStageWaveformIndex("stage " + std::to_string(k));
        });
    for (auto& thread : threads)
        thread.join();
    std::set<std::string> names;
    for (const auto& stage : shared->gainStageWaveforms())
        names.insert(stage->name());
    // 1600 requests must leave 200 stages. Looking up and appending have to be one guarded step,
    // or two threads could both miss a name and add it twice.
    EXPECT_EQ(shared->gainStageWaveforms().size(), 200u);
    EXPECT_EQ(names.size(), 200u);
}

TEST(SpectrumProcessing, DenoisedAmplitudes) {
    const auto make = [] {
        auto spectrum = Spectrum::make();
        spectrum->waveform()->setRawAmplitudes({1, 2, 3, 4});
        spectrum->waveform()->setT0({0.0});
        spectrum->waveform()->setDt({1.0});
        spectrum->background()->setModel(Background::BackgroundModel::flat);
        spectrum->background()->setFlatModel(0.25f);
        return spectrum;
    };
    struct Case {
        const char* name;
        bool removeADCNoise, removeBackground;
        float offset;
        std::vector<float> expected;
    };
    // With the background removed, 1 − 0.25 gives 0.75; adding the offset as well would give 1.25.
    // The first case asks for the noise correction and supplies a pattern, but without a
    // conversion table the samples stay as they are.
    const Case cases[] = {
        {"no table for the ADC noise: plain amplitudes", true, false, 0.0f, {1, 2, 3, 4}},
        {"offset", false, false, 0.5f, {1.5f, 2.5f, 3.5f, 4.5f}},
        {"background, offset ignored", false, true, 0.5f, {0.75f, 1.75f, 2.75f, 3.75f}},
    };
    for (const auto& c : cases) {
        const auto spectrum = make();
        spectrum->setHasAdcNoise(true);
        Waveforms::DenoisingParameters parameters;
        parameters.filter = NoiseFilter::none;
        parameters.removeADCNoise = c.removeADCNoise;
        parameters.adcNoise = {1, 2};
        parameters.removeBackground = c.removeBackground;
        parameters.offset = c.offset;
        EXPECT_EQ(spectrum->denoised(parameters), c.expected) << c.name;
    }
    const auto broken = make();
    Waveforms::DenoisingParameters parameters;
    parameters.removeBackground = true;
    // A background given in the parameters takes precedence over the spectrum's own. The spectrum
    // has a usable flat model, so the error can only come from this one.
    parameters.background = std::make_shared<Background>();
    parameters.background->setModel(Background::BackgroundModel::userAssigned);
    EXPECT_THROW(broken->denoised(parameters), Background::BackgroundError);
}

TEST(SpectrumProcessing, DenoisedAmplitudesWithoutTheAdcNoise) {
    // Digital numbers 10 … 40 one second apart, the pattern {1, 2}, 0.5 V per DN.
    std::vector<float> row(256);
    // Entry i holds the voltage for digital number i, so a corrected 9 becomes 4.5 V.
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = 0.5f * float(i);
    Waveforms::DenoisingParameters parameters;
    parameters.filter = NoiseFilter::none;
    parameters.removeADCNoise = true;
    parameters.adcNoise = {1, 2};
    parameters.dn2v = std::make_shared<Waveforms::ConversionTable>("t", "a", 1.0f, std::vector<std::vector<float>>{row},
                                                                   std::vector<int64_t>{0});
    struct Case {
        const char* name;
        std::vector<double> window;
        bool userBackground;
        std::optional<int64_t> shrinking;
        std::vector<float> expected;
    };
    // The pattern repeats along the waveform: 10 − 1, 20 − 2, 30 − 1 and 40 − 2 give 9, 18, 29 and
    // 38, halved to volts. Its phase counts from the start of the waveform and not of the window:
    // sample 1 loses 2 and gives 9, where a restarted pattern would give 9.5. The user background
    // then takes 1 V off each sample.
    const Case cases[] = {
        {"whole waveform", {}, false, std::nullopt, {4.5f, 9, 14.5f, 19}},
        // The corrected samples of the window only, where the background is taken.
        {"time window", {1, 2}, false, std::nullopt, {9, 14.5f}},
        {"time window, user background", {1, 2}, true, std::nullopt, {8, 13.5f}},
        {"shrunk data: no correction", {}, false, 2, {10, 20, 30, 40}},
    };
    for (const auto& c : cases) {
        const auto spectrum = Spectrum::make();
        const auto channel = spectrum->waveform();
        channel->setRawDataSource(Waveforms::RawDataSource::dnSignal);
        channel->setAmplitudeDN(std::vector<uint16_t>{10, 20, 30, 40});
        channel->setT0({0.0});
        channel->setDt({1.0});
        channel->setPreProcessingShrinking(c.shrinking);
        spectrum->setHasAdcNoise(true);
        spectrum->setInstrumentTimeRange(c.window);
        // The parameters are shared by all cases, so this must be written every time; otherwise
        // the third case would leave background removal on for the fourth.
        parameters.removeBackground = c.userBackground;
        if (c.userBackground) {
            spectrum->background()->setModel(Background::BackgroundModel::userAssigned);
            // The model spans 0 to 4 s at a constant 1 V and so covers all four samples, whose
            // times end at 3 s.
            spectrum->background()->setUserModelTime(std::vector<float>{0, 4});
            spectrum->background()->setUserModelAmplitude(std::vector<float>{1, 1});
        }
        EXPECT_EQ(spectrum->denoised(parameters), c.expected) << c.name;
    }
}

TEST(SpectrumProcessing, PeakSearchNeedsARangeAndABackground) {
    const auto spectrum = signalSpectrum();
    using Method = NumericalMethods::PeaksFinderMethod;
    EXPECT_FALSE(spectrum->findMassLines(Method::localMaxima, std::nullopt, 3e-8, std::nullopt, 10, 2, 1, 1e-7, 3));
    // A single bound is treated like a missing range: no result and no exception.
    EXPECT_FALSE(
        spectrum->findMassLines(Method::localMaxima, std::vector<double>{4e-6}, 3e-8, std::nullopt, 10, 2, 1, 1e-7, 3));
    spectrum->background()->setModel(Background::BackgroundModel::userAssigned);
    // Capturing starts after the first two calls, so the one line expected below belongs to the
    // search with the failing background.
    TestLog::LogCapture log("Event.Spectrum");
    EXPECT_FALSE(spectrum->findMassLines(Method::localMaxima, std::vector<double>{4e-6, 6e-6}, 3e-8, std::nullopt, 10,
                                         2, 1, 1e-7, 3));
    ASSERT_EQ(log.lines().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the error text after it open.
    EXPECT_EQ(log.lines()[0].rfind("Failed to remove background: ", 0), 0u);
}

TEST(SpectrumProcessing, RawDataRewriteTakesOnlyWhatIsGiven) {
    const auto spectrum = Spectrum::make();
    spectrum->waveform()->setT0({1.0});
    spectrum->waveform()->setDt({2.0});
    // An absent argument keeps the stored value: the start time stays 1.0 while the step changes
    // from 2.0 to 0.5.
    spectrum->updateTofWaveform(std::vector<float>{5, 6}, std::nullopt, std::nullopt, std::vector<double>{0.5},
                                std::nullopt, std::nullopt);
    EXPECT_EQ(spectrum->waveform()->rawAmplitudes(), (std::vector<float>{5, 6}));
    EXPECT_EQ(spectrum->waveform()->t0(), (std::vector<double>{1.0}));
    EXPECT_EQ(spectrum->waveform()->dt(), (std::vector<double>{0.5}));
    EXPECT_EQ(spectrum->waveform()->rawDataConversionMethod(), Waveforms::RawDataConversionMethod::none);
}

TEST(SpectrumProcessing, BackgroundFitIsStoredInTheSpectrumsBackground) {
    const auto spectrum = Spectrum::make();
    std::vector<float> amplitudes(256);
    // The ramp adds 0.001 per sample and gives the fit a slope to follow. The samples end at 2.55
    // µs, before the dip and the peaks, so the rest is nearly all level and ripple.
    for (size_t i = 0; i < amplitudes.size(); ++i)
        amplitudes[i] = sample(i, double(i) * 1e-8) + 0.001f * float(i);
    spectrum->waveform()->setRawAmplitudes(amplitudes);
    spectrum->waveform()->setT0({0.0});
    spectrum->waveform()->setDt({1e-8});
    // Set by hand, since no noise estimate is run on this spectrum before the fit.
    spectrum->setRmsNoise(0.005);
    // Held from before the fit to show that the result goes into the existing object. Replacing it
    // would leave other holders of the background with the old model.
    const auto model = spectrum->background();
    spectrum->process(NumericalMethods::WlWaveletType::symlet, 8, NumericalMethods::WlThresholding::mad, 5, 1.0f,
                      1e-3f);
    EXPECT_EQ(spectrum->background(), model);
    EXPECT_EQ(model->model(), Background::BackgroundModel::constrainedSplines);
    ASSERT_TRUE(model->tolvarModelAmplitude());
    EXPECT_EQ(model->tolvarTau(), 1.0f);
}
