/*
 * Checks the operations that move, cut, resample and measure the waveforms of an Auxiliary record.
 * The tests build small synthetic waveforms, mostly ramps whose sample values equal their indices,
 * call the record, and then read the result from the waveform they still hold, since the record
 * works on that same object. Moving the time frame has to carry sample times, feature points and
 * trend model together, and a cancelled resampling has to leave no waveform changed. The last
 * tests cover noise, the variance of DN samples and the fit parameters of grid features, including
 * inputs that give no result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AcceleratorTestSupport.hpp"
#include "DovArerevid/accelerator/Auxiliary.hpp"

using namespace DovArerevid;
using Instruments::AuxiliaryChannel;
using Waveforms::Waveform;
using Pair = std::vector<double>;

namespace {

constexpr auto wf1 = AuxiliaryChannel::wf1;

// Sample i has the value i, so an amplitude read back tells which original sample it was. Tests
// with several waveforms give each its own id.
std::shared_ptr<Waveform> ramp(size_t n, double t0, double dt, int64_t id = 0) {
    std::vector<float> samples(n);
    for (size_t i = 0; i < n; ++i) samples[i] = float(i);
    return AcceleratorTest::waveform(samples, t0, dt, id);
}

// Defines wf1 alone, with a grid sensor of the triangle type, which is what the grid fit test
// below looks up.
std::shared_ptr<Instruments::Spectrometer> triangleSpectrometer() {
    Instruments::WaveformDefinition grid;
    grid.channel = AuxiliaryChannel::wf1;
    grid.gridSensorDefinition = Instruments::GridSensorDefinition(std::nullopt, "grid",
                                                                  Instruments::GridFeatureType::triangle, {});
    auto spectrometer = Instruments::Spectrometer::make();
    spectrometer->auxiliaryDefinitions.write(std::vector{grid});
    return spectrometer;
}

} // namespace

TEST(AuxiliaryProcessing, MovesTheTimeFrame) {
    // 2 µs back: a waveform from 10 µs with its maximum at 12 µs.
    auto w = ramp(10, 10e-6, 1e-6);
    w->setRawMaximumAmplitude(Pair{12e-6, 5});
    auto record = Auxiliary::make({w});
    // The shift is subtracted: the start goes from 10 to 8 µs and the maximum from 12 to 10 µs.
    record->shiftTimeFrame(2e-6);
    EXPECT_NEAR(w->t0()[0], 8e-6, 1e-18);
    EXPECT_NEAR((*w->rawMaximumAmplitude())[0], 10e-6, 1e-18);

    // The start time within 1e-8 of the first waveform's: nothing moves.
    auto other = ramp(10, 3e-6, 1e-6, 1);
    record->setWaveforms({w, other});
    // The difference is 5e-9 s, below the 1e-8 s threshold, so even the second waveform, which
    // starts at 3 µs, stays where it is.
    record->setStartTime(8e-6 + 5e-9);
    EXPECT_NEAR(other->t0()[0], 3e-6, 1e-18);
    // Else all move by the first waveform's difference, and start at the time.
    record->setStartTime(9e-6);
    // The second waveform goes from 3 µs to the given 9 µs, not to 3 + 1 = 4 µs. The maximum of
    // the first moves with its samples by 9 − 8 = 1 µs.
    EXPECT_NEAR(other->t0()[0], 9e-6, 1e-18);
    EXPECT_NEAR((*w->rawMaximumAmplitude())[0], 11e-6, 1e-18);
    // Features alone; the samples stay.
    record->shiftFeatures(1e-6);
    // The offset is added here, whereas shiftTimeFrame subtracts it: 11 + 1 = 12 µs.
    EXPECT_NEAR((*w->rawMaximumAmplitude())[0], 12e-6, 1e-18);
    EXPECT_NEAR(w->t0()[0], 9e-6, 1e-18);
    // Returns the moved points, 12 + 1 = 13 µs. The raw maximum is the one feature set on this
    // waveform, so the first entry is it.
    EXPECT_NEAR(Auxiliary::shiftedFeatures(*w, 1e-6).begin()->second.time, 13e-6, 1e-18);

    // No first sample time: the axis stays empty while the features move.
    auto bare = Waveform::make();
    bare->setRawMaximumAmplitude(Pair{1, 2});
    Auxiliary::make({bare})->shiftTimeFrame(0.5);
    EXPECT_TRUE(bare->t0().empty());
    EXPECT_EQ((*bare->rawMaximumAmplitude())[0], 0.5);
}

TEST(AuxiliaryProcessing, TheTrendModelStaysOnTheSamples) {
    // Samples that are a sine trend but for ±0.001: the noise with the trend
    // taken off stays 0.001 wherever the time frame moves.
    const double t0 = 10e-6, dt = 1e-7, d = 2e-6;
    const float frequency = 2e6f, phase = 0.3f;
    const auto trended = [&] {
        std::vector<float> samples(200);
        for (size_t i = 0; i < samples.size(); ++i) {
            // The angle is formed from the time itself, not from the time since the first sample.
            // Moving the samples by 2 µs changes it by 2e6 · 2e-6 = 4 rad, so a move that left the
            // model alone would take off the wrong part of the sine and leave a remainder far
            // above 0.001.
            const double trend = 5 + 2 * std::sin(phase + frequency * float(t0 + dt * double(i)));
            samples[i] = float(trend + (i % 2 ? 1e-3 : -1e-3));
        }
        auto w = AcceleratorTest::waveform(samples, t0, dt);
        w->setTrendingModel(Waveforms::TrendingModel::sine);
        // In the order offset, amplitude, angular frequency, phase, matching the formula that made
        // the samples.
        w->setTrendingModelParameters(std::vector<float>{5, 2, frequency, phase});
        return w;
    };
    // The two moves go opposite ways: shiftTimeFrame takes the samples from 10 to 8 µs,
    // setStartTime to 12 µs.
    const struct {
        const char* name;
        void (*move)(Auxiliary&, double);
        double start; // of the moved samples
    } moves[] = {
        {"shiftTimeFrame", [](Auxiliary& r, double by) { r.shiftTimeFrame(by); }, t0 - d},
        {"setStartTime", [](Auxiliary& r, double by) { r.setStartTime(10e-6 + by); }, t0 + d},
    };
    for (const auto& m : moves) {
        auto w = trended();
        auto record = Auxiliary::make({w});
        m.move(*record, d);
        ASSERT_NEAR(w->t0()[0], m.start, 1e-18) << m.name;
        // The interval follows the moved start, so both cases measure the same first samples of
        // the 200.
        record->estimateNoise({m.start, m.start + 150 * dt}, wf1);
        EXPECT_NEAR(w->rmsNoise(), 1e-3, 2e-5) << m.name;
    }
}

TEST(AuxiliaryProcessing, CropsToATimeRange) {
    auto w = ramp(100, 0, 1e-6); // 0 … 99 µs
    w->setRawMaximumAmplitude(Pair{50e-6, 50});
    w->setPhysicalMaximumAmplitude(Pair{50e-6, 25});
    w->setPhysical10PercentAmplitude(Pair{5e-6, 1});
    w->setPhysical90PercentAmplitude(Pair{45e-6, 9});
    auto record = Auxiliary::make({w});
    record->crop(wf1, {-1e-6, 200e-6}); // the whole waveform: nothing changes
    EXPECT_EQ(w->samplingPoints(), 100);
    // Both ends of the range are kept, so the ramp now runs from 10 to 40. The maximum at 50 µs,
    // the 10 % point at 5 µs and the 90 % point at 45 µs all lie outside and are removed.
    record->crop(wf1, {10e-6, 40e-6}); // ends before the maximum
    EXPECT_EQ(w->t0()[0], 10e-6);
    EXPECT_EQ(w->rawAmplitudes().front(), 10);
    EXPECT_EQ(w->rawAmplitudes().back(), 40);
    EXPECT_FALSE(w->rawMaximumAmplitude());
    EXPECT_FALSE(w->physicalMaximumAmplitude());
    EXPECT_FALSE(w->physical10PercentAmplitude());
    EXPECT_FALSE(w->physical90PercentAmplitude());

}

TEST(AuxiliaryProcessing, CancelledResamplingRestoresEveryWaveform) {
    auto record = Auxiliary::make({ramp(40, 0, 1e-6, 0), ramp(40, 0, 1e-6, 1), ramp(40, 0, 1e-6, 2)});
    auto progress = record->progress();
    // Cancelled once the first waveform is done.
    auto observation = progress->observe([](const Support::Progress& p) {
        // Each waveform counts for 10 units, so 10 of 30 means that one is finished and two are
        // left. The observer receives a const reference, hence the cast in order to cancel.
        if (p.completedUnitCount() == 10) const_cast<Support::Progress&>(p).cancel();
    });
    record->resample(2e-6);
    EXPECT_EQ(progress->totalUnitCount(), 30);
    // The first waveform was already resampled when the cancel came, and it too must be back at 40
    // samples and 1 µs.
    for (const auto& w : record->waveforms()) {
        EXPECT_EQ(w->samplingPoints(), 40);
        EXPECT_EQ(w->dt(), std::vector<double>{1e-6});
    }
    // Not cancelled: every waveform halves.
    auto plain = Auxiliary::make({ramp(40, 0, 1e-6, 0), ramp(40, 0, 1e-6, 1)});
    plain->resample(2e-6);
    for (const auto& w : plain->waveforms()) EXPECT_EQ(w->samplingPoints(), 20);
    EXPECT_EQ(plain->progress()->completedUnitCount(), 20);
}

TEST(AuxiliaryProcessing, NoiseAndDNVariance) {
    // dnVariance: 1, 2, 3, 4 → integer mean 2, Σd² = 6, Σd = 2: (6 − 1) ÷ 3 = 1.
    std::vector<uint16_t> dn{1, 2, 3, 4, 9};
    auto w = Waveform::make(std::vector<float>{}, dn, {0}, {1e-6}, Support::UUID(), 0, "",
                            Waveforms::RawDataSource::dnSignal, Waveforms::RawDataConversionMethod::factor, 1, "");
    auto record = Auxiliary::make({w});
    // The run {1, 3} holds 2, 3, 4: mean 3, Σd² = 2, and 2 ÷ 2 = 1. Runs of one or no sample give
    // no value, nor does {0, 5}, which reaches the last sample.
    const struct {
        int64_t start, count;
        std::optional<int64_t> variance;
    } cases[] = {{0, 4, 1}, {0, 5, std::nullopt}, {1, 1, std::nullopt}, {1, 3, 1}, {0, 0, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(record->dnVariance(wf1, c.start, c.count), c.variance) << c.start << c.count;

    // Noise in an interval: the standard deviation of the raw samples there.
    auto r = Auxiliary::make({ramp(20, 0, 1e-6)});
    r->estimateNoise({0, 4e-6}, wf1); // samples 0 … 4
    // Samples 0 to 4 have the mean 2 and Σd² = 10; divided by n − 1 = 4 this is 2.5.
    EXPECT_NEAR(r->waveform(wf1)->rmsNoise(), std::sqrt(2.5), 1e-6);
    // A single time leaves the earlier noise value in place instead of clearing it.
    r->estimateNoise({0}, wf1); // not an interval
    EXPECT_NEAR(r->waveform(wf1)->rmsNoise(), std::sqrt(2.5), 1e-6);
}

TEST(AuxiliaryProcessing, GridFeatureFits) {
    auto spectrometer = triangleSpectrometer();
    auto w = ramp(10, 0, 1e-6);
    w->setIsFitted(true);
    w->setFitParameters(std::vector<double>{1, 2});
    w->setFitParameterUncertainties(std::vector<double>{0.5, 3, 4});
    w->setFitParametersInfo(Waveform::ParameterList{NumericalMethods::ParameterInfo::make(),
                                                    NumericalMethods::ParameterInfo::make()});
    auto record = Auxiliary::make({w});
    const auto parameters = record->gridFeatureParameters(wf1, spectrometer);
    ASSERT_TRUE(parameters.has_value());
    ASSERT_EQ(parameters->size(), 2u);
    // The value is the second fit parameter, 2, times 1e-15. The 5 below equals √(3² + 4²), from
    // the second and third uncertainties.
    EXPECT_NEAR((*parameters)[0], 2e-15, 1e-30);
    EXPECT_NEAR((*parameters)[1], 5e-15, 1e-30);
    EXPECT_EQ(record->gridFeatureParameters(wf1, nullptr), std::nullopt);

    // Appends one entry to each list: a parameter 0, an uncertainty 0, and an info limited to −0.1
    // … 0.1. The uncertainties already had three entries and so end with four.
    record->upgradeGridFeatureFits(spectrometer);
    EXPECT_EQ(w->fitParameters(), (std::vector<double>{1, 2, 0}));
    EXPECT_EQ(w->fitParameterUncertainties(), (std::vector<double>{0.5, 3, 4, 0}));
    ASSERT_EQ(w->fitParametersInfo()->size(), 3u);
    const auto added = w->fitParametersInfo()->back();
    EXPECT_EQ(added->limits(), (std::array<double, 2>{-0.1, 0.1}));
    EXPECT_EQ(added->limited(), (std::array<bool, 2>{true, true}));
    record->upgradeGridFeatureFits(spectrometer); // three parameters stay three
    EXPECT_EQ(w->fitParameters()->size(), 3u);

    // A triangle fit with too few parameters gives nothing.
    w->setFitParameters(std::vector<double>{1});
    EXPECT_EQ(record->gridFeatureParameters(wf1, spectrometer), std::nullopt);
}
