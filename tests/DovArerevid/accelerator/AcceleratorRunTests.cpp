/*
 * Runs the processing steps of an Accelerator on synthetic records and checks what each leaves
 * behind: resampling, trimming, edge filtering, feature assignment, the incomplete fit, then the
 * launched and batch forms. A typical test builds a record, attaches a StatusLog before starting
 * the run, and afterwards compares the published statuses, the progress units and the stored
 * results. Input is mostly a ramp whose amplitudes equal their sample index, so expected values
 * can be worked out by hand; the edge filter tests read a JSON fixture instead. A run that lacks
 * its input publishes no status, while a stopped one ends in "canceled" with its progress units
 * still completed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <latch>
#include <stop_token>

#include <nlohmann/json.hpp>

#include "AcceleratorTestSupport.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "DovArerevid/accelerator/Accelerator+Array.hpp"
#include "DovArerevid/accelerator/Accelerator.hpp"

using namespace DovArerevid;
namespace CU = CustomUnits;
using Texts = std::vector<std::string>;

namespace {

// Sample i has the value i, so after a cut or an average the amplitudes still tell which original
// samples they came from.
std::vector<float> ramp(size_t n) {
    std::vector<float> samples(n);
    for (size_t i = 0; i < n; ++i) samples[i] = float(i);
    return samples;
}

std::shared_ptr<Accelerator> rampRecord(size_t n, double t0 = 0, double dt = 1) {
    return Accelerator::make(AcceleratorTest::waveform(ramp(n), t0, dt));
}

// The token stays in the stopped state after the local source is gone, because it shares ownership
// of the stop state. A run given it sees the request from its very first check.
std::stop_token stopped() {
    std::stop_source source;
    source.request_stop();
    return source.get_token();
}

// A missing or malformed file makes parse throw, which fails the calling test instead of handing
// it empty data.
nlohmann::json fixture(const std::string& name) {
    std::ifstream in(std::string(CORVALE_TEST_DATA) + "/DovArerevid/" + name);
    return nlohmann::json::parse(in);
}

// The first and last entries are statuses and those between are step names. The edge filter test
// strips both ends to get what the step callback should receive, so the order here matters.
const Texts fullEdgeFilter{"started", "Apply Edge Filter to QD Waveform", "Compute Signal to Noise of Edge Features",
                           "Fit QD Feature", "Estimate QD Feature Noise", "finished"};

} // namespace

TEST(AcceleratorRuns, ResamplingByRoundedFactor) {
    // With dt 1 the factor is the requested step rounded to a whole number: 1.96 gives 2, 2.5
    // gives 3 and 2.4 gives 2. Leftover samples make no output of their own, so 100 samples by 3
    // give 33. The 29 samples would give 9 outputs, hence the expected count stays 29 although the
    // run is reported as usual.
    const struct {
        size_t samples;
        double step;
        std::optional<int64_t> factor; // none: nothing runs
        size_t outputs;
    } cases[] = {
        {100, 1.95, std::nullopt, 100}, {100, 1.96, 2, 50}, {100, 2.5, 3, 33},
        {100, 2.4, 2, 50},              {10001, 3, 3, 3333}, {29, 3, 3, 29},
    };
    for (const auto& c : cases) {
        auto record = rampRecord(c.samples, 10);
        AcceleratorTest::StatusLog log(*record);
        record->resampleWaveform(c.step);
        const auto w = record->waveform();
        if (!c.factor) {
            EXPECT_TRUE(log.texts().empty());
            // A total of -1 is the state of a progress on which no run has begun; later tests use
            // it the same way to prove that nothing started.
            EXPECT_EQ(record->progress()->totalUnitCount(), -1);
            continue;
        }
        EXPECT_EQ(log.texts(), (Texts{"started", "Resample Waveform", "finished"})) << c.step;
        EXPECT_EQ(record->progress()->completedUnitCount(), 10);
        ASSERT_EQ(w->samplingPoints(), int64_t(c.outputs)) << c.samples << " " << c.step;
        if (c.outputs == c.samples) continue; // fewer than 10 outputs: unchanged
        const double n = double(*c.factor);
        // Output 1 is the mean of input samples n to 2n − 1. For factor 3 these are 3, 4 and 5, so
        // 3 + 2/2 = 4.
        EXPECT_FLOAT_EQ(w->rawAmplitudes()[1], float(n + (n - 1) / 2));
        // The new dt is the step that was asked for, not the factor times the old dt: a request of
        // 2.5 stays 2.5 although three samples are averaged.
        EXPECT_EQ(w->dt(), std::vector<double>{c.step});
        // The start moves by half a group of the old samples: with t0 10, dt 1 and factor 3 it
        // becomes 11.5.
        EXPECT_EQ(w->t0(), std::vector<double>{10 + n * 0.5});
    }
    // Stopped: the samples are still replaced, then canceledProcessing.
    auto record = rampRecord(100);
    AcceleratorTest::StatusLog log(*record);
    record->resampleWaveform(2, stopped());
    EXPECT_EQ(record->numberOfSamples(), 50);
    EXPECT_EQ(log.texts(), (Texts{"started", "Resample Waveform", "canceled"}));
    EXPECT_EQ(record->progress()->completedUnitCount(), 10);
}

TEST(AcceleratorRuns, TrimmingAroundTheFeature) {
    // Without an interval the window comes from the feature times. For 10 and 12 it reaches 6 s
    // beyond both, three times their distance of 2 s, which gives 4 to 18. In the second case the
    // record starts at 5, so the window is cut off there.
    const struct {
        double t0;
        std::vector<double> features;
        std::optional<std::vector<double>> interval;
        double first, last;
    } cases[] = {
        {0, {10, 12}, std::nullopt, 4, 18},
        {5, {10, 12}, std::nullopt, 5, 18},
        {0, {10, 12}, std::vector<double>{20, 30}, 20, 30},
        {5, {10, 12}, std::vector<double>{-5, 50}, 5, 50}, // a bound before the first sample moves nothing
    };
    for (const auto& c : cases) {
        // The sample count shrinks with t0 so that the last sample lies at 100 s in every case:
        // 101 samples from 0, or 96 from 5.
        auto record = rampRecord(101 - size_t(c.t0), c.t0);
        record->setFeatureTimes({CU::seconds(c.features[0]), CU::seconds(c.features[1])});
        AcceleratorTest::StatusLog log(*record);
        record->trimWaveform(c.interval);
        EXPECT_EQ(log.texts(), (Texts{"started", "Trim Waveform", "finished"}));
        EXPECT_EQ(record->waveform()->t0(), std::vector<double>{c.first});
        // On the ramp an amplitude is the time minus the original t0. With t0 5 and a window of 5
        // to 18, the first value is 0 and the last is 13.
        EXPECT_EQ(record->rawAmplitudes().front(), float(c.first - c.t0));
        EXPECT_EQ(record->rawAmplitudes().back(), float(c.last - c.t0));
        EXPECT_EQ(record->progress()->completedUnitCount(), 20);
    }

    // Edges and feature edges follow the cut; bounds are inside.
    auto record = rampRecord(1000);
    // Feature edges are sample indices, so they are shifted by the cut as well as filtered. Index
    // 40 becomes 40 − 30 = 10, while 5 and 900 lie outside 30 to 500 and are dropped.
    record->setFeatureEdgeIndex({5, 40, 900});
    record->setEdgeTime({CU::seconds(29.9), CU::seconds(30), CU::seconds(500), CU::seconds(500.1)});
    // The ratios run parallel to the edge times and must lose the same entries: the first and last
    // times fall outside, so 2 and 3 remain.
    record->setEdgeS2N({1, 2, 3, 4});
    record->trimWaveform(std::vector<double>{30, 500});
    EXPECT_EQ(record->featureEdgeIndex(), std::vector<int64_t>{10});
    EXPECT_EQ(record->edgeTime(), (std::vector{CU::seconds(30), CU::seconds(500)}));
    EXPECT_EQ(record->edgeS2N(), (std::vector<float>{2, 3}));

    // Nothing to cut: the feature edges stay; no waveform: nothing at all.
    auto untouched = rampRecord(100);
    untouched->setFeatureEdgeIndex({5, 40});
    untouched->trimWaveform(std::nullopt);
    EXPECT_EQ(untouched->featureEdgeIndex(), (std::vector<int64_t>{5, 40}));
    EXPECT_EQ(untouched->numberOfSamples(), 100);
    auto none = Accelerator::make();
    AcceleratorTest::StatusLog quiet(*none);
    none->trimWaveform(std::nullopt);
    EXPECT_TRUE(quiet.texts().empty());
}

TEST(AcceleratorRuns, EdgeFilterFindsTheFeatureAndItsSignalToNoise) {
    const auto steps = fixture("edge_steps.json");
    const double dt = steps["dt"];
    auto record = Accelerator::make(AcceleratorTest::waveform(steps["samples"].get<std::vector<float>>(), 0, dt));
    AcceleratorTest::StatusLog log(*record);
    Texts announced;
    // The stream is opened before the run so that it gathers the fractions as they occur; they are
    // read back further down with collect().
    auto fractions = record->observeProgress();
    // The arguments are the length the speed is computed from, the filter scales in seconds, and
    // the threshold that a signal to noise ratio must exceed to count as a feature edge.
    record->applyEdgeFilter(CU::meters(0.2), {2.0e-7f, 1.0e-6f}, 5,
                            [&](const std::string& step) { announced.push_back(step); });
    EXPECT_EQ(log.texts(), fullEdgeFilter);
    EXPECT_EQ(announced, Texts(fullEdgeFilter.begin() + 1, fullEdgeFilter.end() - 1));
    EXPECT_EQ(record->dataProcessingMethod(), LabProcessingMethod::cunningEdge);

    // The two steps, their ratios as numpy has them.
    const auto edges = record->featureEdgeIndex();
    ASSERT_EQ(edges.size(), 2u);
    const auto expected = steps["edges"].get<std::vector<int64_t>>();
    const auto s2n = steps["s2n"].get<std::vector<double>>();
    // Edges may be off by two samples and ratios by 3 percent, as the reference values come from a
    // separate calculation.
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(double(edges[i]), double(expected[i]), 2);
    ASSERT_EQ(record->edgeS2N().size(), record->edgeTime().size());
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(record->edgeS2N()[i], s2n[i], 0.03 * s2n[i]);
    // Two feature edges split the record into three segments: before, between and after.
    EXPECT_EQ(record->featureEdgeSegments().size(), 3u);

    // The feature: times, speed over the detector, the charge of the step.
    const auto times = record->featureTimes();
    ASSERT_EQ(times.size(), 2u);
    const double transit = times[1].value - times[0].value;
    // Metres over seconds give m/s, and the division by 1000 turns that into the km/s checked on
    // the next line.
    EXPECT_NEAR(record->speedQD()[0].value, 0.2 / transit / 1000, 1e-9);
    EXPECT_EQ(record->speedQD()[0].unit->symbol(), "km/s");
    EXPECT_NEAR(record->featureCharge()[0].value, 1.0, 0.05);
    EXPECT_GT(record->featureCharge()[1].value, 0);

    // Progress: 20 units of the edge filter, 1 after the ratios, 17 of the fits.
    const auto seen = fractions.collect();
    // The search compares doubles exactly. It works because the expected values are written as the
    // same divisions, units done over a total of 40, and not as rounded decimals.
    const auto at = [&](double f) { return std::find(seen.begin(), seen.end(), f); };
    ASSERT_NE(at(20.0 / 40), seen.end());
    EXPECT_LT(at(20.0 / 40), at(21.0 / 40));
    EXPECT_LT(at(21.0 / 40), at(38.0 / 40));
    EXPECT_EQ(seen.back(), 1.0);
    EXPECT_FALSE(record->hasProgressSubscription());
}

TEST(AcceleratorRuns, EdgeFilterEndings) {
    const auto steps = fixture("edge_steps.json");
    const auto samples = steps["samples"].get<std::vector<float>>();
    const double dt = steps["dt"];

    // Nothing to work on: no status, nothing changed.
    for (auto record : {Accelerator::make(), Accelerator::make(AcceleratorTest::waveform({}, 0, dt))}) {
        record->setIdentifierPSU("kept");
        // A marker value: if it survives, the results were not reset. The next block sets the same
        // marker and expects it to be gone.
        record->setEdgeS2N({1});
        AcceleratorTest::StatusLog log(*record);
        record->applyEdgeFilter(CU::meters(0.2), {2e-7f}, 5);
        EXPECT_TRUE(log.texts().empty());
        EXPECT_EQ(record->edgeS2N(), std::vector<float>{1});
        EXPECT_EQ(record->progress()->totalUnitCount(), -1);
    }

    // No scales: the results are reset and the run finishes.
    auto plain = Accelerator::make(AcceleratorTest::waveform(samples, 0, dt));
    plain->setEdgeS2N({1});
    AcceleratorTest::StatusLog plainLog(*plain);
    plain->applyEdgeFilter(CU::meters(0.2), {}, 5);
    EXPECT_EQ(plainLog.texts(), (Texts{"started", "Apply Edge Filter to QD Waveform", "finished"}));
    EXPECT_TRUE(plain->edgeS2N().empty());
    EXPECT_TRUE(plain->progress()->isFinished());

    // A threshold no ratio exceeds: edges with ratios, no feature edge.
    auto high = Accelerator::make(AcceleratorTest::waveform(samples, 0, dt));
    AcceleratorTest::StatusLog highLog(*high);
    high->applyEdgeFilter(CU::meters(0.2), {2e-7f, 1e-6f}, 1000);
    EXPECT_EQ(highLog.texts(), (Texts{"started", "Apply Edge Filter to QD Waveform", "finished"}));
    // The ratios are kept even though none passes the threshold of 1000. Only the choice of
    // feature edges comes out empty, so the processing method stays unprocessed.
    EXPECT_EQ(high->edgeS2N().size(), 2u);
    EXPECT_TRUE(high->featureEdgeIndex().empty());
    EXPECT_EQ(high->dataProcessingMethod(), LabProcessingMethod::unprocessed);

    // Stopped once the edge filter is done: canceledProcessing, progress complete.
    auto stopping = Accelerator::make(AcceleratorTest::waveform(samples, 0, dt));
    std::stop_source source;
    // The stop is requested from inside the progress update that reaches 20 units, the share of
    // the edge filter. This fixes the moment of the stop without any timing: the first step is
    // complete and the next is not announced. The callback refers to source, which is therefore
    // declared first and outlives it.
    auto watch = stopping->progress()->observe([&](const Support::Progress& p) {
        if (p.completedUnitCount() >= 20) source.request_stop();
    });
    AcceleratorTest::StatusLog stopLog(*stopping);
    stopping->applyEdgeFilter(CU::meters(0.2), {2e-7f, 1e-6f}, 5, {}, source.get_token());
    EXPECT_EQ(stopLog.texts(), (Texts{"started", "Apply Edge Filter to QD Waveform", "canceled"}));
    EXPECT_TRUE(stopping->progress()->isFinished());
}

TEST(AcceleratorRuns, AssignNewFeatureTimes) {
    // Indices 200 and 300 of 1001 samples: margin 10, segments 0–190, 210–290, 310–1000.
    auto record = rampRecord(1001, 0, 1e-8);
    AcceleratorTest::StatusLog log(*record);
    // Ratios from an earlier detection do not belong to times chosen by hand, so this entry has to
    // be gone after the run.
    record->setEdgeS2N({3});
    record->assignNewFeatureTimes({300e-8, 200e-8}, CU::meters(0.2)); // descending: sorted
    EXPECT_EQ(log.texts(), (Texts{"started", "Assign new Feature Times", "Fit QD Feature", "finished"}));
    EXPECT_EQ(record->featureEdgeIndex(), (std::vector<int64_t>{200, 300}));
    const auto segments = record->featureEdgeSegments();
    ASSERT_EQ(segments.size(), 3u);
    const double means[] = {95, 250, 655};
    const double counts[] = {191, 81, 691};
    // Each segment holds mean and standard deviation. For N consecutive integers the sample
    // variance is N(N + 1)/12: the middle segment has 81 samples, so 81 · 82 / 12 = 553.5 and a
    // deviation of about 23.5.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(segments[i][0], float(means[i]));
        EXPECT_NEAR(segments[i][1], std::sqrt(counts[i] * (counts[i] + 1) / 12), 1e-2);
    }
    EXPECT_EQ(record->dataProcessingMethod(), LabProcessingMethod::user);
    EXPECT_TRUE(record->edgeS2N().empty());
    EXPECT_NEAR(record->speedQD()[0].value, 200, 1e-9); // 0.2 m in 1 µs
    EXPECT_EQ(record->progress()->completedUnitCount(), 20);

    // Stopped during the fit: canceledProcessing, progress complete, no noise estimate.
    auto stoppedRecord = rampRecord(1001, 0, 1e-8);
    AcceleratorTest::StatusLog stoppedLog(*stoppedRecord);
    stoppedRecord->assignNewFeatureTimes({200e-8, 300e-8}, CU::meters(0.2), {}, stopped());
    EXPECT_EQ(stoppedLog.texts(), (Texts{"started", "Assign new Feature Times", "Fit QD Feature", "canceled"}));
    EXPECT_EQ(stoppedRecord->progress()->completedUnitCount(), 20);

    // Indices 0 and 1000: margin 100; the first and last segments are too short.
    auto wide = rampRecord(1001, 0, 1e-8);
    // The margin is a tenth of the distance between the edges, here 100 samples. What remains is
    // the middle segment from 100 to 900, with mean 500.
    wide->assignNewFeatureTimes({0, 1000e-8}, CU::meters(0.2));
    ASSERT_EQ(wide->featureEdgeSegments().size(), 1u);
    EXPECT_FLOAT_EQ(wide->featureEdgeSegments()[0][0], 500);

    // Fewer than two times, or two on one sample: nothing happens.
    for (const auto& given : {std::vector<double>{1e-7}, std::vector<double>{3e-7, 3.04e-7}}) {
        auto single = rampRecord(100, 0, 1e-8);
        AcceleratorTest::StatusLog singleLog(*single);
        single->assignNewFeatureTimes(given, CU::meters(0.2));
        EXPECT_TRUE(singleLog.texts().empty());
        EXPECT_TRUE(single->featureEdgeIndex().empty());
        EXPECT_EQ(single->speedQD()[0].value, 0);
    }

    // Selecting the feature around a time between two detected edges.
    auto chosen = rampRecord(1001, 0, 1e-8);
    chosen->setEdgeTime({CU::seconds(100e-8), CU::seconds(200e-8), CU::seconds(300e-8)});
    // 250e-8 lies between the edges at 200e-8 and 300e-8, so these two neighbours are taken and
    // the one at 100e-8 is left out. The indices follow from the times and dt.
    chosen->selectFeature(250e-8, CU::meters(0.2));
    EXPECT_EQ(chosen->featureEdgeIndex(), (std::vector<int64_t>{200, 300}));
}

TEST(AcceleratorRuns, FitIncompleteFeature) {
    auto record = rampRecord(1000, 1e-6, 1e-8);
    record->waveform()->setConversionFactor(0.5f); // inverse factor 2
    AcceleratorTest::StatusLog log(*record);
    record->fitIncompleteFeature({-3, 1}, 5e-6);
    EXPECT_EQ(log.texts(), (Texts{"started", "Fit Incomplete Feature", "finished"}));
    EXPECT_TRUE(record->isIncomplete());
    EXPECT_EQ(record->featureTimes(), std::vector{CU::seconds(5e-6)});
    // With one feature time known, the start of the record at 1e-6 stands in as the first edge
    // time.
    EXPECT_EQ(record->edgeTime(), (std::vector{CU::seconds(1e-6), CU::seconds(5e-6)}));
    // The given levels become the segment means. They were not measured from samples, so their
    // deviation is 0.
    EXPECT_EQ(record->featureEdgeSegments(), (std::vector<std::vector<float>>{{-3, 0}, {1, 0}}));
    EXPECT_DOUBLE_EQ(record->featureCharge()[0].value, 2); // |1 − (−3)| ÷ 2
    EXPECT_EQ(record->featureFit().size(), 3u);
    EXPECT_EQ(record->featureFit()[0], (std::vector<float>{0, 0, 0})); // no baseline for an incomplete feature
    EXPECT_TRUE(record->featureEdgeIndex().empty());
    EXPECT_TRUE(record->progress()->isFinished());

    // Fewer than two levels, or no samples: nothing happens.
    for (auto r : {rampRecord(100), Accelerator::make()}) {
        AcceleratorTest::StatusLog quiet(*r);
        // Each record breaks just one condition: the one with samples gets a single level, the one
        // without a waveform gets two.
        r->fitIncompleteFeature(r->waveform() ? std::vector<double>{1} : std::vector<double>{1, 2}, 5);
        EXPECT_TRUE(quiet.texts().empty());
        EXPECT_FALSE(r->isIncomplete());
    }
}

TEST(AcceleratorRuns, LaunchingFormsStreamTheProgress) {
    // The stream gives the current fraction first and ends right after 1.0.
    auto record = rampRecord(100);
    // The latch lets the test wait for the finished status before it reads the record, instead of
    // relying on the end of the stream. It is declared before the subscription because the
    // callback refers to it, and its count of 1 allows for exactly one finished run.
    std::latch finished(1);
    auto subscription = record->processingStatusSubject().sink([&](const AcceleratorProcessingStatus& s) {
        if (s.statusCase() == ProcessingStatusCase::finishedProcessing) finished.count_down();
    });
    auto fractions = record->launchResample(2);
    const auto seen = fractions.collect();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), 0.0);
    EXPECT_EQ(seen.back(), 1.0);
    finished.wait();
    EXPECT_EQ(record->numberOfSamples(), 50);
    EXPECT_FALSE(record->hasProgressSubscription());

    // A run with nothing to do ends its stream too.
    auto idle = rampRecord(100);
    // A step of 1.5 is below what starts a resampling at dt 1, so the stream gives its opening 0.0
    // and closes without reaching 1.0.
    EXPECT_EQ(idle->launchResample(1.5).collect(), std::vector<double>{0.0});
}

TEST(AcceleratorBatch, RunsEveryRecordInTurn) {
    Accelerators four{rampRecord(100), rampRecord(100), rampRecord(100), rampRecord(100)};
    // The batch stream gives the fraction before each record, i/4 for four records, so 1.0 is not
    // among the values.
    EXPECT_EQ(resampleWaveformStream(four, 2).collect(), (std::vector<double>{0, 0.25, 0.5, 0.75}));
    for (const auto& r : four) EXPECT_EQ(r->numberOfSamples(), 50);

    // One complete, one incomplete: all count, the complete one is trimmed.
    Accelerators mixed{rampRecord(100), rampRecord(100)};
    // An incomplete record is passed over but still counted in the parent's units; otherwise the
    // parent would stop at 1 of 2.
    mixed[1]->setIsIncomplete(true);
    auto parent = Support::Progress::make();
    trimWaveforms(mixed, parent);
    EXPECT_EQ(parent->totalUnitCount(), 2);
    EXPECT_EQ(parent->completedUnitCount(), 2);
    EXPECT_TRUE(mixed[0]->progress()->isFinished());
    EXPECT_EQ(mixed[1]->progress()->totalUnitCount(), -1);
    // The stream form leaves the incomplete record out of its fractions: a single 0.0 appears,
    // where two records would also give 0.5. Both bounds are kept, so 10 to 20 leaves 11 samples.
    EXPECT_EQ(trimWaveformStream(mixed, std::vector<double>{10, 20}).collect(), std::vector<double>{0.0});
    EXPECT_EQ(mixed[0]->numberOfSamples(), 11);

    // Empty lists.
    auto empty = Support::Progress::make();
    resetProcessingResults(Accelerators{}, empty);
    EXPECT_EQ(empty->totalUnitCount(), 0);
    EXPECT_EQ(empty->completedUnitCount(), 0);
    EXPECT_TRUE(resetProcessingResultStream({}).collect().empty());
    // Unlike the plain stream above, the one built on a parent progress gives at least one value
    // even for an empty list.
    EXPECT_FALSE(resetProcessingResultProgressStream({}, Support::Progress::make()).collect().empty());

    // The parent's fraction as a stream, ending at 1.0.
    Accelerators two{rampRecord(100), rampRecord(100)};
    // Speeds other than zero are set so that the reset at the end of the test has something
    // visible to clear.
    two[0]->setSpeedQD({CU::kilometersPerSecond(3), CU::kilometersPerSecond(1)});
    auto overall = Support::Progress::make();
    const auto seen = resampleWaveformProgressStream(two, 2, overall).collect();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 1.0);
    EXPECT_EQ(two[1]->numberOfSamples(), 50);
    EXPECT_EQ(resetProcessingResultProgressStream(two, Support::Progress::make()).collect().back(), 1.0);
    EXPECT_EQ(two[0]->speedQD(), zeroSpeeds());
}

TEST(AcceleratorBatch, ProgressStreams) {
    auto done = Support::Progress::make(1);
    // The progress is complete before the stream opens, so its current fraction is also its last
    // and collect() returns.
    done->setCompletedUnitCount(1);
    EXPECT_EQ(progressStream(done).collect(), std::vector<double>{1.0});

    // A second stream of the same progress ends the first.
    auto progress = Support::Progress::make(4);
    // The first stream holds the opening 0.0 and the 0.25 from advance(1) of 4. Opening the second
    // closes it, so the final 1.0 reaches the second alone, which itself opens at the current
    // 0.25. Advancing by 3 at once gives one value, without 0.5 or 0.75.
    auto first = progressStream(progress);
    progress->advance(1);
    auto second = progressStream(progress);
    progress->advance(3);
    EXPECT_EQ(first.collect(), (std::vector<double>{0.0, 0.25}));
    EXPECT_EQ(second.collect(), (std::vector<double>{0.25, 1.0}));
}
