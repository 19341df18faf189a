#include <gtest/gtest.h>

#include <cmath>

#include "AcceleratorTestSupport.hpp"
#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "DovArerevid/accelerator/AuxiliaryEvaluationBatch.hpp"
#include "TestLog/LogCapture.hpp"
#include "Waveforms/processing/ConversionTable.hpp"

using namespace DovArerevid;
using Instruments::AuxiliaryChannel;
using Waveforms::Waveform;
using Flags = AuxiliaryFeatureFlags;
using Pair = std::vector<double>;

namespace {

constexpr auto wf1 = AuxiliaryChannel::wf1;
constexpr double dt = 1e-7; // 100 ns

// `before` for the first 10 µs, `after` from there on, 30 µs in all.
std::shared_ptr<Auxiliary> stepRecord(float before, float after, float conversionFactor = 2) {
    std::vector<float> samples(300, after);
    std::fill(samples.begin(), samples.begin() + 100, before);
    return Auxiliary::make({AcceleratorTest::waveform(samples, 0, dt, 0, conversionFactor)});
}

void expectPair(const std::optional<Pair>& actual, double time, double amplitude) {
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR((*actual)[0], time, 1e-12);
    EXPECT_NEAR((*actual)[1], amplitude, 1e-6); // 32-bit statistics
}

// A conversion table "T1" of 0.01 V per DN in a tables directory of the test's own.
class TableDirectory {
public:
    TableDirectory() {
        previous_ = Waveforms::ConversionTable::tablesDirectory();
        Waveforms::ConversionTable::setTablesDirectory(directory_.path());
        std::vector<float> volts(256);
        for (int i = 0; i < 256; ++i) volts[size_t(i)] = 0.01f * float(i);
        Waveforms::ConversionTable("T1", "test", 1, {volts}, {0}).save();
    }
    ~TableDirectory() { Waveforms::ConversionTable::setTablesDirectory(previous_); }

private:
    AcceleratorTest::TemporaryDirectory directory_;
    std::optional<std::filesystem::path> previous_;
};

std::shared_ptr<Waveform> tableWaveform(const std::string& table) {
    std::vector<uint16_t> dn(100, 10);
    std::vector<float> none;
    return Waveform::make(none, dn, {0}, {dt}, Support::UUID(), 0, "", Waveforms::RawDataSource::dnSignal,
                          Waveforms::RawDataConversionMethod::table, 1, table);
}

} // namespace

TEST(AuxiliaryEvaluation, MeasuresBaselineMaximumAndDustAroundTheImpact) {
    // All flags clear: baseline from [4 µs, 9 µs], maximum at the first 5.0.
    auto record = stepRecord(1, 5);
    ASSERT_TRUE(record->measureAmplitudes(wf1, false, false, false, 10e-6, 5e-6, 1e-6));
    auto w = record->waveform(wf1);
    EXPECT_DOUBLE_EQ(w->baseLine(), 1.0);
    EXPECT_DOUBLE_EQ(w->rmsNoise(), 0.0);
    expectPair(w->rawMaximumAmplitude(), 100 * dt, 5.0);
    expectPair(w->physicalMaximumAmplitude(), 100 * dt, 2.0); // (5 − 1) ÷ 2
    EXPECT_FALSE(w->rawDustValue());
    EXPECT_FALSE(w->rawImpactValue());

    // Dust flag, no grid: the mean of the microsecond before the impact.
    auto far = stepRecord(1, 5);
    const TestLog::LogCapture log("com.tarvik.DovArerevidInfo");
    ASSERT_TRUE(far->measureAmplitudes(wf1, true, true, false, 10e-6, 5e-6, 1e-6));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Vi: 5.000000 Qi: 0.000000 ", "V: 5.000000 Q: 1.818182",
                                                     "Vd: 1.363636 Qd: 0.181818"}));
    const double mu = (10 * 1.0 + 5.0) / 11; // samples 90 … 100
    w = far->waveform(wf1);
    expectPair(w->rawDustValue(), 10e-6, mu);
    expectPair(w->physicalDustValue(), 10e-6, (mu - 1) / 2);
    expectPair(w->physicalMaximumAmplitude(), 100 * dt, (5 - mu) / 2);
    EXPECT_EQ(w->physicalImpactValue(), w->physicalMaximumAmplitude());
    expectPair(w->rawImpactValue(), 100 * dt, 5.0);

    // A pre-impact mean closer to the maximum than the baseline value: dust 0.
    auto near = stepRecord(10, 10.5f);
    ASSERT_TRUE(near->measureAmplitudes(wf1, false, true, false, 10e-6, 5e-6, 1e-6));
    expectPair(near->waveform(wf1)->rawDustValue(), 10e-6, 0);
    expectPair(near->waveform(wf1)->physicalDustValue(), 10e-6, 0);
}

TEST(AuxiliaryEvaluation, MeasuresANoisyPulseAsNumpyDoes) {
    // From −10 µs every 100 ns: 1 + 0.05 sin(0.7 i), from sample 120 (the
    // impact at 2 µs) a rise by 4 (1 − e^(−(i − 120)/20)); factor 4. The
    // numbers are numpy's over the same float32 samples, the means summed in
    // float32 in order as the 32-bit moments do.
    std::vector<float> samples(300);
    for (int i = 0; i < 300; ++i)
        samples[size_t(i)] = i < 120 ? float(1.0 + 0.05 * std::sin(0.7 * i))
                                     : float(1 + 4 * (1 - std::exp(-(i - 120) / 20.0)) + 0.05 * std::sin(0.7 * i));
    const auto make = [&] { return Auxiliary::make({AcceleratorTest::waveform(samples, -10e-6, dt, 0, 4)}); };

    // Baseline window [6 µs, 11 µs] after t0: samples 60 … 110; the dust mean over samples 110 … 120.
    auto record = make();
    ASSERT_TRUE(record->measureAmplitudes(wf1, true, true, false, 2e-6, 5e-6, 1e-6));
    const auto w = record->waveform(wf1);
    EXPECT_NEAR(w->baseLine(), 0.999545276, 1e-8);
    EXPECT_NEAR(w->rmsNoise(), 0.0361602642, 1e-8);
    expectPair(w->rawMaximumAmplitude(), 1.98e-5, 5.0469799);
    expectPair(w->rawDustValue(), 2e-6, 1.00797904);
    expectPair(w->physicalDustValue(), 2e-6, (1.00797904 - 0.999545276) / 4);
    expectPair(w->physicalMaximumAmplitude(), 1.98e-5, (5.0469799 - 1.00797904) / 4);
    EXPECT_EQ(w->physicalImpactValue(), w->physicalMaximumAmplitude());

    // The evaluation with the impact time reads the same window.
    auto evaluated = make();
    ASSERT_TRUE(evaluated->evaluateFeatures(wf1, Flags{}, 2e-6, std::nullopt));
    EXPECT_EQ(evaluated->waveform(wf1)->baseLine(), w->baseLine());
    EXPECT_EQ(evaluated->waveform(wf1)->rmsNoise(), w->rmsNoise());
}

TEST(AuxiliaryEvaluation, PointsLieOnTheirOwnSampleTimes) {
    // Two segments: 50 samples every 100 ns from 0, then every 200 ns from
    // 5 µs. A 9.0 among 1.0 at index 70 lies at 9 µs, not at t0 + 70 dt.
    std::vector<float> samples(100, 1);
    samples[70] = 9;
    auto segmented = AcceleratorTest::waveform(samples, 0, dt);
    segmented->setT0({0, 5e-6});
    segmented->setDt({dt, 2 * dt});
    ASSERT_NEAR(segmented->times()[70], 9e-6, 1e-15);
    ASSERT_TRUE(Auxiliary::make({segmented})->measureAmplitudes(wf1, false, false, false, 3e-6, 2e-6, 0.5e-6));
    expectPair(segmented->rawMaximumAmplitude(), 9e-6, 9);
    expectPair(segmented->physicalMaximumAmplitude(), 9e-6, 8);

    // The noise window of the evaluation with an impact time at 7 µs: samples
    // 10 … 60, from 1 µs to 7 µs; 0.3 V (DN 30) at samples 56 … 60, 0.1 V elsewhere.
    const TableDirectory tables;
    std::vector<uint16_t> dn(100, 10);
    std::fill(dn.begin() + 56, dn.begin() + 61, 30);
    std::vector<float> volts(dn.begin(), dn.end());
    for (float& v : volts) v *= 0.01f;
    auto w = Waveform::make(volts, dn, {0, 5e-6}, {dt, 2 * dt}, Support::UUID(), 0, "",
                            Waveforms::RawDataSource::dnSignal, Waveforms::RawDataConversionMethod::table, 1, "T1");
    auto record = Auxiliary::make({w});
    ASSERT_TRUE(record->evaluateFeatures(wf1, Flags{}, 7e-6));
    // 46 values of 0.1 V and 5 of 0.3 V: variance k·m·(b − a)² ÷ (n (n − 1)).
    EXPECT_NEAR(w->physicalRmsNoise(), std::sqrt(46.0 * 5 * 0.2 * 0.2 / (51.0 * 50)), 1e-6);
}

TEST(AuxiliaryEvaluation, PhysicalNoiseComesFromTheBaselineWindow) {
    // A table channel from −10 µs: 0.1 V and 0.2 V by turns up to the impact
    // at 0 s, 0.5 V after it. The baseline window [−6 µs, −1 µs] has the
    // spread of the alternation; the same window counted from 0 s would lie
    // after the impact, where there is none.
    const TableDirectory tables;
    std::vector<uint16_t> dn(300, 50);
    for (size_t i = 0; i < 100; ++i) dn[i] = i % 2 ? 20 : 10;
    std::vector<float> volts(dn.begin(), dn.end());
    for (float& v : volts) v *= 0.01f;
    auto w = Waveform::make(volts, dn, {-10e-6}, {dt}, Support::UUID(), 0, "", Waveforms::RawDataSource::dnSignal,
                            Waveforms::RawDataConversionMethod::table, 1, "T1");
    ASSERT_TRUE(Auxiliary::make({w})->measureAmplitudes(wf1, false, false, false, 0, 5e-6, 1e-6));
    EXPECT_NEAR(w->physicalRmsNoise(), 0.0505, 1e-4); // 51 values, half 0.1 V, half 0.2 V
}

TEST(AuxiliaryEvaluation, BaselineWindowEdges) {
    // 0.5 µs after the first sample: no gap, the window is [0, 0.5 µs].
    std::vector<float> samples(100);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(i);
    auto record = Auxiliary::make({AcceleratorTest::waveform(samples, 0, dt)});
    ASSERT_TRUE(record->measureAmplitudes(wf1, false, false, false, 0.5e-6, 5e-6, 1e-6));
    EXPECT_DOUBLE_EQ(record->waveform(wf1)->baseLine(), 2.5); // mean of samples 0 … 5

    // An empty window, one past the last sample, or no waveform: false, nothing changed.
    const struct {
        double impactTime, window;
    } rejected[] = {{5e-6, 0}, {50e-6, 5e-6}};
    for (const auto& c : rejected) {
        record->waveform(wf1)->setBaseLine(-1);
        EXPECT_FALSE(record->measureAmplitudes(wf1, false, false, false, c.impactTime, c.window, 1e-6));
        EXPECT_EQ(record->waveform(wf1)->baseLine(), -1);
    }
    EXPECT_FALSE(record->measureAmplitudes(AuxiliaryChannel::wf4, false, false, false, 5e-6, 5e-6, 1e-6));

    // The evaluation with an impact time: the 5 µs that end 1 µs before it.
    ASSERT_TRUE(record->evaluateFeatures(wf1, Flags{}, 7e-6));
    EXPECT_DOUBLE_EQ(record->waveform(wf1)->baseLine(), 35.0); // samples 10 … 60
    EXPECT_NEAR(record->waveform(wf1)->rmsNoise(), std::sqrt(51.0 * 52.0 / 12.0), 1e-4);
}

TEST(AuxiliaryEvaluation, UpdateChainAndFeatureEdits) {
    auto record = stepRecord(1, 11, 1);
    auto w = record->waveform(wf1);
    Flags dust;
    dust.auxiliaryHasDustChargeFeature = true;

    // No maximum, dust flag clear: both dust values and the physical maximum go.
    w->setRawDustValue(Pair{1, 2});
    w->setPhysicalDustValue(Pair{1, 2});
    w->setPhysicalMaximumAmplitude(Pair{1, 2});
    ASSERT_TRUE(record->evaluateFeatures(wf1, 1.0, Flags{}, std::string("test")));
    EXPECT_FALSE(w->rawDustValue());
    EXPECT_FALSE(w->physicalDustValue());
    EXPECT_FALSE(w->physicalMaximumAmplitude());

    // Levels of the rise: base 1, maximum 11.
    EXPECT_FALSE(record->setTenPercentLevel(1e-6, wf1, Flags{})); // no maximum yet
    ASSERT_TRUE(record->setMaximum(Pair{12e-6, 11}, wf1, Flags{}));
    expectPair(w->physicalMaximumAmplitude(), 12e-6, 10);
    ASSERT_TRUE(record->setTenPercentLevel(11e-6, wf1, Flags{}));
    ASSERT_TRUE(record->setNinetyPercentLevel(11.5e-6, wf1, Flags{}));
    expectPair(w->raw10PercentAmplitude(), 11e-6, 2.0);
    expectPair(w->raw90PercentAmplitude(), 11.5e-6, 10.0);
    expectPair(w->physical10PercentAmplitude(), 11e-6, 1.0);
    expectPair(w->physical90PercentAmplitude(), 11.5e-6, 9.0);

    // A dust value becomes the base of the maximum and of the levels.
    ASSERT_TRUE(record->setDustValue(Pair{9e-6, 3}, wf1, dust));
    expectPair(w->physicalDustValue(), 9e-6, 2);
    expectPair(w->physicalMaximumAmplitude(), 12e-6, 8);
    expectPair(w->raw10PercentAmplitude(), 11e-6, 3.8);
    expectPair(w->physical90PercentAmplitude(), 11.5e-6, 7.2);

    // The impact against the dust level; as the maximum when so flagged.
    Flags impact = dust;
    impact.hasImpactChargeFeature = true;
    ASSERT_TRUE(record->setImpactValue(Pair{13e-6, 7}, wf1, impact));
    expectPair(w->physicalImpactValue(), 13e-6, 4);
    impact.impactChargeFeatureIsMaximumAmplitude = true;
    ASSERT_TRUE(record->setImpactValue(Pair{13e-6, 9}, wf1, impact));
    expectPair(w->rawMaximumAmplitude(), 13e-6, 9);
    EXPECT_EQ(w->physicalImpactValue(), w->physicalMaximumAmplitude());

    // Grid values with the dust taken from the grid.
    Flags grid;
    grid.dustChargeIsGridFeatureAmplitude = true;
    ASSERT_TRUE(record->setGridValues({{1e-6, 4}, {2e-6, 6}, {3e-6, 2}}, wf1, grid));
    const auto points = w->featurePoints(Waveform::WaveformFeature::physicalGridsValue);
    ASSERT_TRUE(points.has_value());
    EXPECT_EQ(*points, (std::vector<Pair>{{1e-6, 3}, {2e-6, 5}, {3e-6, 1}}));
    ASSERT_TRUE(record->clearGridValues(wf1, grid));
    EXPECT_FALSE(w->featurePoints(Waveform::WaveformFeature::rawGridsValue));

    record->clearRiseTime(wf1);
    EXPECT_FALSE(w->raw10PercentAmplitude());
    EXPECT_FALSE(w->physical90PercentAmplitude());
    EXPECT_FALSE(record->setMaximum(Pair{0, 1}, AuxiliaryChannel::wf2, Flags{}));
}

TEST(AuxiliaryEvaluation, ConversionTableFailures) {
    const TableDirectory tables;
    // A table nobody has.
    auto missing = tableWaveform("NoSuchTable");
    try {
        Auxiliary::physicalValue(10, *missing);
        FAIL() << "no error";
    } catch (const AuxiliaryProcessingError& e) {
        EXPECT_EQ(e.errorCase(), AuxiliaryProcessingError::Case::conversionTableError);
        EXPECT_EQ(e.text(), "Failed to access NoSuchTable DN conversion table.");
    }
    // The levels back to DN open the table even with no level to convert; an
    // empty waveform converts nothing.
    try {
        Auxiliary::updateDerivedFeatures(*missing, Flags{});
        FAIL() << "no error";
    } catch (const AuxiliaryProcessingError& e) {
        EXPECT_EQ(e.errorCase(), AuxiliaryProcessingError::Case::dnConversionError);
        EXPECT_EQ(e.text(), "failed to convert physical amplitudes to DN");
    }
    auto emptyMissing = Waveform::make(std::vector<float>{}, std::vector<uint16_t>{}, {0}, {dt}, Support::UUID(), 0,
                                       "", Waveforms::RawDataSource::dnSignal,
                                       Waveforms::RawDataConversionMethod::table, 1, "NoSuchTable");
    EXPECT_NO_THROW(Auxiliary::updateDerivedFeatures(*emptyMissing, Flags{}));

    // Through T1: DN 10 is 0.1 V, differences after conversion.
    auto w = tableWaveform("T1");
    EXPECT_NEAR(Auxiliary::physicalValue(10, *w), 0.1, 1e-6);
    EXPECT_NEAR(Auxiliary::physicalDifference(30, 10, *w), 0.2, 1e-6);

    // A physical 10 % level beyond the table's last voltage.
    auto record = Auxiliary::make({w});
    w->setRawMaximumAmplitude(Pair{5e-6, 250});
    w->setRaw10PercentAmplitude(Pair{4e-6, 30});
    w->setPhysical10PercentAmplitude(Pair{4e-6, 0.2});
    EXPECT_TRUE(record->evaluateFeatures(wf1, 10, Flags{})); // 10 % of 2.4 V + 0.1 V: DN 34
    EXPECT_NEAR((*w->raw10PercentAmplitude())[1], 34, 1e-3);
    // A maximum of 400 DN extrapolates to 4 V; its 90 % level lies above the table.
    w->setRawMaximumAmplitude(Pair{5e-6, 400});
    w->setRaw90PercentAmplitude(Pair{4.5e-6, 30});
    w->setPhysical90PercentAmplitude(Pair{4.5e-6, 1});
    try {
        record->evaluateFeatures(wf1, 10, Flags{});
        FAIL() << "no error";
    } catch (const AuxiliaryProcessingError& e) {
        EXPECT_EQ(e.errorCase(), AuxiliaryProcessingError::Case::dnConversionError);
        EXPECT_EQ(e.text(), "failed to convert physical amplitudes to DN");
    }
}

TEST(AuxiliaryEvaluation, ValueTexts) {
    auto w = AcceleratorTest::waveform({1, 2}, 0, dt);
    auto record = Auxiliary::make({w});
    w->setRmsNoise(1e-16); // physical noise 2e-16 with factor 1
    const struct {
        double value;
        std::string physical, raw;
    } cases[] = {
        {1.5e-15, "(1.5±0.2)fC", "(1.5±0.1)fC"},
        {2.5e-11, "(25.0±0.0)pC", "(25.0±0.0)pC"},
        {1234.0, "(1.2±0.0)kC", "(1.2±0.0)kC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record->physicalValueText(wf1, c.value, 1, "C"), c.physical);
        EXPECT_EQ(record->rawValueText(wf1, c.value, 1, "C"), c.raw);
    }
    w->setRmsNoise(0);
    EXPECT_EQ(record->physicalValueText(wf1, 1.5e-15, 1, "C"), "1.5fC");
}

TEST(AuxiliaryEvaluation, ARewrittenTableIsReadAgain) {
    const TableDirectory tables;
    auto w = tableWaveform("T1");
    EXPECT_NEAR(Auxiliary::physicalValue(10, *w), 0.1, 1e-6);
    // T1 again with 0.02 V per DN and one more entry in its header.
    std::vector<float> volts(256);
    for (int i = 0; i < 256; ++i) volts[size_t(i)] = 0.02f * float(i);
    Waveforms::ConversionTable("T1", "test, second edition", 2, {volts}, {0}).save();
    EXPECT_NEAR(Auxiliary::physicalValue(10, *w), 0.2, 1e-6);
    // Gone: the table's own error, not the old values.
    std::filesystem::remove(*Waveforms::ConversionTable::tablesDirectory() / "T1");
    EXPECT_THROW(Auxiliary::physicalValue(10, *w), AuxiliaryProcessingError);
}

TEST(AuxiliaryEvaluation, ABatchChecksItsTablesOnce) {
    const TableDirectory tables;
    const auto directory = *Waveforms::ConversionTable::tablesDirectory();
    auto w = tableWaveform("T1");
    // T1 with 0.02 V per DN, written elsewhere, to be copied over the file.
    const AcceleratorTest::TemporaryDirectory elsewhere;
    std::vector<float> volts(256);
    for (int i = 0; i < 256; ++i) volts[size_t(i)] = 0.02f * float(i);
    Waveforms::ConversionTable::setTablesDirectory(elsewhere.path());
    Waveforms::ConversionTable("T1", "test, second edition", 2, {volts}, {0}).save();
    Waveforms::ConversionTable::setTablesDirectory(directory);
    {
        const AuxiliaryEvaluationBatch batch;
        EXPECT_NEAR(Auxiliary::physicalValue(10, *w), 0.1, 1e-6);
        // Changed on disk behind the batch's back: seen by the next batch.
        std::filesystem::copy_file(elsewhere.path() / "T1", directory / "T1",
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_NEAR(Auxiliary::physicalValue(10, *w), 0.1, 1e-6);
        // Saved by this process: read again at once.
        for (int i = 0; i < 256; ++i) volts[size_t(i)] = 0.03f * float(i);
        Waveforms::ConversionTable("T1", "test, third edition", 3, {volts}, {0}).save();
        EXPECT_NEAR(Auxiliary::physicalValue(10, *w), 0.3, 1e-6);
        std::filesystem::copy_file(elsewhere.path() / "T1", directory / "T1",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_NEAR(Auxiliary::physicalValue(10, *w), 0.2, 1e-6);
}
