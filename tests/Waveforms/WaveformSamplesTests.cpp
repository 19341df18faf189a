/*
 * Checks how a Waveform reports, cuts and changes its samples, with expected values small enough
 * to work out by hand. Most cases go through equidistant(), which stores one flat sample array
 * plus a start time and a step for each segment; the waveform derives sample times and segment
 * lengths from these. Because ramp() makes a sample's value equal its index, the amplitudes left
 * after a cut show which samples survived. Lookups, interval reads and trims are tested on the
 * same one- and two-segment shapes, so a change in how times map to indices shows up in several
 * tests at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Waveforms/processing/DataProcessingError.hpp"
#include "Waveforms/waveform/Waveform.hpp"

using namespace Waveforms;

namespace {

// Segment i starts at t0[i] with step dt[i]. Lengths are not stored: each segment but the last
// runs until the next t0, and the last takes the remaining samples.
std::shared_ptr<Waveform> equidistant(std::vector<float> raw, std::vector<double> t0, std::vector<double> dt) {
    auto w = Waveform::make();
    w->setRawAmplitudesUnsafe(std::move(raw));
    w->setT0(std::move(t0));
    w->setDt(std::move(dt));
    return w;
}

std::vector<float> ramp(int n) {
    std::vector<float> values(n);
    for (int i = 0; i < n; ++i) values[i] = float(i);
    return values;
}

} // namespace

TEST(WaveformAmplitudes, RawAndPhysicalByMethod) {
    const auto dn = Waveform::make();
    dn->setRawDataSource(RawDataSource::dnSignal);
    EXPECT_TRUE(dn->isEmpty());
    EXPECT_TRUE(dn->hasNoData());
    EXPECT_TRUE(dn->rawAmplitudes().empty());
    EXPECT_EQ(dn->samplingPoints(), 0);
    EXPECT_EQ(dn->maximumAmplitude(), 0);

    // A DN array that is present but empty still leaves isEmpty() true. Once the table method has
    // stored physical amplitudes, hasNoData() turns false and samplingPoints() counts those
    // instead.
    dn->setAmplitudeDN(std::vector<uint16_t>{});
    dn->setRawDataConversionMethod(RawDataConversionMethod::table);
    dn->setPhysicalAmplitudesUnsafe(std::vector<float>{1, 2, 3});
    EXPECT_TRUE(dn->isEmpty());
    EXPECT_FALSE(dn->hasNoData());
    EXPECT_EQ(dn->physicalAmplitudes(), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(dn->samplingPoints(), 3);
    // With the table method the stored amplitudes come back as they are; the factor 5 passed in is
    // not applied.
    EXPECT_EQ(dn->physicalAmplitudes(std::nullopt, 5.0f), (std::vector<float>{1, 2, 3}));

    // Here no raw samples were ever set, not even an empty DN array, so the stored physical
    // amplitudes are not handed out.
    const auto tableWithoutRaw = Waveform::make();
    tableWithoutRaw->setRawDataConversionMethod(RawDataConversionMethod::table);
    tableWithoutRaw->setPhysicalAmplitudesUnsafe(std::vector<float>{1});
    EXPECT_EQ(tableWithoutRaw->physicalAmplitudes(), std::nullopt);

    const auto factor = equidistant({1, 2}, {0}, {1});
    factor->setRawDataConversionMethod(RawDataConversionMethod::factor);
    EXPECT_EQ(factor->physicalAmplitudes(), (std::vector<float>{1, 2}));
    factor->setConversionFactor(0.5f);
    // A factor passed by the caller replaces the stored one: 2 gives {2, 4}, while
    // maximumAmplitude() below still uses the stored 0.5 and gets 2 * 0.5 = 1.
    EXPECT_EQ(factor->physicalAmplitudes(std::nullopt, 2.0f), (std::vector<float>{2, 4}));
    EXPECT_EQ(factor->maximumAmplitude(), 1.0f);
    // The raw baseline is the stored quantity's counterpart through the factor: 10 * 0.5 = 5 one
    // way, and 5 / 0.5 = 10 back.
    factor->setBaseLine(10);
    EXPECT_EQ(factor->physicalBaseline(), 5.0f);
    factor->setPhysicalBaseline(5.0f);
    EXPECT_EQ(factor->baseLine(), 10.0);
    // Writing the amplitudes of a non-table waveform is refused, and nothing changes.
    EXPECT_THROW(factor->setAmplitudes({7}), DataProcessingError);
    EXPECT_EQ(factor->rawAmplitudesUnsafe(), (std::vector<float>{1, 2}));

    const auto table = Waveform::make();
    table->setRawDataConversionMethod(RawDataConversionMethod::table);
    // Setting the noise adds one entry to the parameter map. The baseline has no entry and
    // therefore reads as 0.
    table->setPhysicalRmsNoise(0.25f);
    EXPECT_EQ(table->physicalAmplitudeParametersUnsafe().size(), 1u);
    EXPECT_EQ(table->physicalBaseline(), 0.0f);
    EXPECT_EQ(table->physicalRmsNoise(), 0.25f);
    table->setAmplitudes({4, 5});
    EXPECT_EQ(table->physicalAmplitudesUnsafe(), (std::vector<float>{4, 5}));

    const auto digits = Waveform::make();
    digits->setRawDataSource(RawDataSource::dnSignal);
    // Amplitudes written to a DN waveform are rounded to whole counts with halves going up, so 2.5
    // becomes 3 and not the even 2.
    digits->setRawAmplitudes({0.4f, 1.5f, 2.5f});
    EXPECT_EQ(digits->amplitudeDN(), (std::vector<uint16_t>{0, 2, 3}));
    // 70000 does not fit into 16 bits (maximum 65535). The write throws before it touches the
    // stored counts.
    EXPECT_THROW(digits->setRawAmplitudes({70000.0f}), DataProcessingError);
    EXPECT_EQ(digits->amplitudeDN(), (std::vector<uint16_t>{0, 2, 3}));
    EXPECT_EQ(digits->rawDataByteCount(), 6);
    EXPECT_TRUE(digits->hasUnshrunkDN());
    // A shrinking of 2 rules out direct use of the DN samples, although the DN array itself is
    // still there.
    digits->setPreProcessingShrinking(2);
    EXPECT_FALSE(digits->canUseDNSamples());

    std::vector<int64_t> counts;
    const auto announced = equidistant({1, 2, 3}, {0}, {1});
    // The sink is expected to see 3 twice. The new count of 1 is not delivered by the time
    // setRawAmplitudesUnsafe returns.
    auto token = announced->sinkSamplingPoints([&](int64_t n) { counts.push_back(n); });
    announced->setRawDataConversionMethod(RawDataConversionMethod::factor);
    announced->setRawAmplitudesUnsafe({1});
    EXPECT_EQ(counts, (std::vector<int64_t>{3, 3}));
}

TEST(WaveformTimes, SegmentsRangesAndLookups) {
    // One segment layout, its sample count and the times that must follow from them.
    struct Case {
        std::vector<double> t0, dt;
        int n;
        std::vector<double> times;
    };
    // In the last case the first segment holds (4 - 0) / 1 = 4 samples and the second (10 - 4) / 2
    // = 3, which leaves 2 of the 9 for the third, at 10 and 10.5.
    const Case cases[] = {
        {{10}, {0.5}, 5, {10, 10.5, 11, 11.5, 12}},
        {{0, 4}, {1, 2}, 7, {0, 1, 2, 3, 4, 6, 8}},
        {{0, 4, 10}, {1, 2, 0.5}, 9, {0, 1, 2, 3, 4, 6, 8, 10, 10.5}},
    };
    for (const auto& c : cases) {
        const auto w = equidistant(ramp(c.n), c.t0, c.dt);
        EXPECT_EQ(w->times(), c.times);
        EXPECT_EQ(w->timeRange(), (Waveform::Interval{c.times.front(), c.times.back()}));
    }
    const auto one = equidistant(ramp(5), {0}, {1});
    using L = Waveform::SampleLocation;
    // A location is sample index, segment index and sample time. On an even grid the nearest
    // sample wins, 2.5 rounds up to 3, and times outside the data clamp to the first or last
    // sample.
    EXPECT_EQ(one->locateSample(-1), (L{0, 0, 0}));
    EXPECT_EQ(one->locateSample(2.4), (L{2, 0, 2}));
    EXPECT_EQ(one->locateSample(2.5), (L{3, 0, 3}));
    EXPECT_EQ(one->locateSample(10), (L{4, 0, 4}));
    EXPECT_EQ(one->index(10), 4);
    EXPECT_EQ(one->index(-1), 0);
    EXPECT_EQ(one->times(Waveform::Interval{1, 3}), (std::vector<double>{1, 2, 3}));
    // An interval needs a start below its end. Zero width, reversed bounds and NaN all give
    // nullopt, not an empty list.
    EXPECT_EQ(one->times(Waveform::Interval{3, 3}), std::nullopt);
    EXPECT_EQ(one->times(Waveform::Interval{4, 2}), std::nullopt);
    EXPECT_EQ(one->times(Waveform::Interval{0, NAN}), std::nullopt);

    const auto two = equidistant(ramp(7), {0, 4}, {1, 2});
    // 3.95 lies past the last sample of segment 0 but rounds to index 4, which is the first sample
    // of segment 1. For 5.2 the offset is (5.2 - 4) / 2 = 0.6, rounded to 1, so index 4 + 1 = 5 at
    // time 6.
    EXPECT_EQ(two->locateSample(3.95), (L{4, 1, 4.0}));
    EXPECT_EQ(two->locateSample(5.2), (L{5, 1, 6}));
    EXPECT_EQ(two->locateSample(20), (L{6, 1, 8}));
    // The end bound 6.9 gives (6.9 - 4) / 2 = 1.45, rounded to 1, hence index 5 at time 6. Times
    // and amplitudes must cover the same indices 2 to 5.
    EXPECT_EQ(two->times(Waveform::Interval{2, 6.9}), (std::vector<double>{2, 3, 4, 6}));
    EXPECT_EQ(two->rawAmplitudes(Waveform::Interval{2, 6.9}), (std::vector<float>{2, 3, 4, 5}));
    EXPECT_TRUE(two->isSegmented());

    // Explicit sample times take over from t0 and dt, which is why a step of 0 does no harm here.
    const auto irregular = equidistant({1, 2, 3}, {0}, {0});
    irregular->setSampleTimes(std::vector<double>{0, 1, 5});
    EXPECT_EQ(irregular->timeRange(), (Waveform::Interval{0, 5}));
    EXPECT_EQ(irregular->times(Waveform::Interval{0.5, 5}), (std::vector<double>{1, 5}));
    // No sample lies between 2 and 3. times() answers with an empty list, whereas indexRange() and
    // rawAmplitudes() below answer with nullopt.
    EXPECT_EQ(irregular->times(Waveform::Interval{2, 3}), std::vector<double>{});
    // 3 is equally far from 1 and 5, and the later sample wins. Unlike the even grid, a time after
    // the last sample (6) is not clamped but gives nullopt.
    EXPECT_EQ(irregular->locateSample(3), (L{2, 0, 5}));
    EXPECT_EQ(irregular->locateSample(0.2), (L{0, 0, 0}));
    EXPECT_EQ(irregular->locateSample(6), std::nullopt);
    // The interval is the gap between the neighbouring samples around the time: 5 - 1 = 4 here, 1
    // - 0 = 1 for 0.2.
    EXPECT_EQ(irregular->samplingInterval(4.9), 4.0);
    EXPECT_EQ(irregular->samplingInterval(0.2), 1.0);
    EXPECT_EQ(irregular->indexRange({2, 3}), std::nullopt);
    EXPECT_EQ(irregular->rawAmplitudes(Waveform::Interval{2, 3}), std::nullopt);
    // Interval reads need a t0 even when explicit sample times are present.
    irregular->setT0({});
    EXPECT_EQ(irregular->times(Waveform::Interval{0.5, 5}), std::nullopt);

    const auto empty = equidistant({}, {0}, {1});
    EXPECT_TRUE(empty->times().empty());

    std::vector<std::string> order;
    auto t0Token = one->t0Publisher().sink([&](const auto&) { order.push_back("t0"); });
    auto dtToken = one->dtPublisher().sink([&](const auto&) { order.push_back("dt"); });
    // Drops anything the sinks received while subscribing, so that only the notifications from
    // setTimes are compared: t0 first, then dt, once each.
    order.clear();
    one->setTimes({0, 2, 4, 6, 8});
    EXPECT_EQ(order, (std::vector<std::string>{"t0", "dt"}));
    EXPECT_TRUE(one->isEquidistant());
}

TEST(WaveformTrimming, CutsKeepTheNearestSamples) {
    const auto before = equidistant(ramp(7), {0, 4}, {1, 2});
    before->trimBefore(2);
    EXPECT_EQ(before->times(), (std::vector<double>{2, 3, 4, 6, 8}));
    EXPECT_EQ(before->t0(), (std::vector<double>{2, 4}));
    const auto late = equidistant(ramp(7), {0, 4}, {1, 2});
    // The cut falls between 4 and 6 and 6 is nearer, so the whole first segment goes and the
    // second now starts at 6.
    late->trimBefore(5.2);
    EXPECT_EQ(late->times(), (std::vector<double>{6, 8}));
    EXPECT_EQ(late->t0(), (std::vector<double>{6}));
    EXPECT_EQ(late->dt(), (std::vector<double>{2}));
    EXPECT_EQ(late->rawAmplitudesUnsafe(), (std::vector<float>{5, 6}));

    const auto after = equidistant(ramp(7), {0, 4}, {1, 2});
    after->trimAfter(3);
    EXPECT_EQ(after->times(), (std::vector<double>{0, 1, 2, 3}));
    const auto early = equidistant(ramp(7), {0, 4}, {1, 2});
    // A cut before the first sample clamps to it. Trimming therefore leaves one sample, not an
    // empty waveform.
    early->trimAfter(-5);
    EXPECT_EQ(early->times(), (std::vector<double>{0}));

    const auto window = equidistant(ramp(10), {0}, {1});
    window->trim({1, 3});
    EXPECT_EQ(window->times(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(window->t0(), (std::vector<double>{1}));
    const auto unchanged = equidistant(ramp(3), {0}, {1});
    unchanged->trimBefore(0);
    EXPECT_EQ(unchanged->samplingPoints(), 3);

    // After the last explicit sample time the last sample stays.
    const auto irregular = equidistant({1, 2, 3}, {0}, {0});
    irregular->setSampleTimes(std::vector<double>{0, 1, 5});
    irregular->trimBefore(9);
    EXPECT_EQ(irregular->sampleTimes(), (std::vector<double>{5}));
    EXPECT_EQ(irregular->rawAmplitudesUnsafe(), (std::vector<float>{3}));
}

// A cut inside an earlier segment leaves the later segments without samples:
// they go, so the times, the time range and the end-side lookup all end at the
// last kept sample.
TEST(WaveformTrimming, CutInsideAnEarlierSegmentDropsTheSegmentsAfterIt) {
    // One cut, with the segments that must remain after it.
    struct Case {
        std::vector<double> t0, dt;
        int n;
        double cut;
        std::vector<double> times, keptT0, keptDt;
        double lookup;  // a time after the last kept sample
    };
    // The fourth cut, 3.4, rounds to the sample at 3 and removes two segments. The last, 10.2, is
    // 0.4 steps into the third segment, rounds to 10 and keeps that segment with a single sample.
    const Case cases[] = {
        {{0, 4}, {1, 2}, 7, 3, {0, 1, 2, 3}, {0}, {1}, 3.9},
        {{0, 4, 10}, {1, 2, 0.5}, 9, 1, {0, 1}, {0}, {1}, 5},
        {{0, 4, 10}, {1, 2, 0.5}, 9, 6, {0, 1, 2, 3, 4, 6}, {0, 4}, {1, 2}, 9},
        {{0, 4, 10}, {1, 2, 0.5}, 9, 3.4, {0, 1, 2, 3}, {0}, {1}, 8},
        {{0, 4, 10}, {1, 2, 0.5}, 9, 10.2, {0, 1, 2, 3, 4, 6, 8, 10}, {0, 4, 10}, {1, 2, 0.5}, 10.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "segments " << c.t0.size() << " cut " << c.cut);
        const auto w = equidistant(ramp(c.n), c.t0, c.dt);
        w->trimAfter(c.cut);
        EXPECT_EQ(w->times(), c.times);
        EXPECT_EQ(w->t0(), c.keptT0);
        EXPECT_EQ(w->dt(), c.keptDt);
        const int64_t last = int64_t(c.times.size()) - 1;
        EXPECT_EQ(w->samplingPoints(), last + 1);
        EXPECT_EQ(w->timeRange(), (Waveform::Interval{c.times.front(), c.times.back()}));
        // The lookup time lies beyond the kept data and must clamp to the last kept sample. In the
        // third case 9 is 2.5 steps after 4, but only the samples at 4 and 6 remain there, so
        // index 5 is expected.
        EXPECT_EQ(w->index(c.lookup), last);
        EXPECT_EQ(w->index(c.times.back()), last);
    }
}

TEST(WaveformEdits, ShiftResampleInvertAndTrend) {
    const auto shifted = equidistant(ramp(7), {0, 4}, {1, 2});
    shifted->shiftTimes(2);
    EXPECT_EQ(shifted->t0(), (std::vector<double>{2, 6}));

    const auto down = equidistant(ramp(10), {0}, {1});
    // 1.9 covers fewer than two whole samples at step 1, so nothing is merged.
    down->resample(1.9);
    EXPECT_EQ(down->samplingPoints(), 10);
    // Groups of three are averaged: (0 + 1 + 2) / 3 = 1, then 4 and 7. The tenth sample fills no
    // group and is dropped. The new start is the old one plus half the new step, 0 + 3 / 2 = 1.5.
    down->resample(3);
    EXPECT_EQ(down->rawAmplitudesUnsafe(), (std::vector<float>{1, 4, 7}));
    EXPECT_EQ(down->t0(), (std::vector<double>{1.5}));
    EXPECT_EQ(down->dt(), (std::vector<double>{3}));

    const auto dn = Waveform::make();
    dn->setRawDataSource(RawDataSource::dnSignal);
    dn->setAmplitudeDN(std::vector<uint16_t>{1, 2, 2, 2});
    dn->setT0({0});
    dn->setDt({1});
    // Averages go back into whole counts: (1 + 2) / 2 = 1.5 is stored as 2.
    dn->resample(2);
    EXPECT_EQ(dn->amplitudeDN(), (std::vector<uint16_t>{2, 2}));

    // Every segment is resampled, and the stored physical amplitudes with it.
    const auto segmented = equidistant(ramp(12), {0, 8}, {1, 1});
    segmented->setPhysicalAmplitudesUnsafe(ramp(12));
    segmented->resample(2);
    EXPECT_EQ(segmented->rawAmplitudesUnsafe(), (std::vector<float>{0.5, 2.5, 4.5, 6.5, 8.5, 10.5}));
    EXPECT_EQ(segmented->physicalAmplitudesUnsafe(), segmented->rawAmplitudesUnsafe());
    EXPECT_EQ(segmented->times(), (std::vector<double>{1, 3, 5, 7, 9, 11}));

    const auto inverted = Waveform::make();
    inverted->setRawDataSource(RawDataSource::dnSignal);
    inverted->setAmplitudeDN(std::vector<uint16_t>{0, 100});
    inverted->setMaximumDNvalue(4095);
    inverted->setPhysicalAmplitudesUnsafe(std::vector<float>{1, 2});
    // Each count is replaced by the maximum DN value minus itself, 4095 - 100 = 3995. Physical
    // amplitudes are discarded because they no longer match, and a second call flips the flag
    // back.
    inverted->invert();
    EXPECT_EQ(inverted->amplitudeDN(), (std::vector<uint16_t>{4095, 3995}));
    EXPECT_FALSE(inverted->physicalAmplitudesUnsafe());
    EXPECT_TRUE(inverted->isInverted());
    inverted->invert();
    EXPECT_FALSE(inverted->isInverted());

    const auto trend = Waveform::make();
    trend->setTrendingModel(TrendingModel::sine);
    trend->setTrendingModelParameters(std::vector<float>{7, 8, 3, 1});
    // Moving the sine by 2 changes only its fourth parameter, by the third times the shift: 1 - 3
    // * 2 = -5.
    trend->shiftTrend(2);
    EXPECT_EQ(trend->trendingModelParameters(), (std::vector<float>{7, 8, 3, -5}));
}

TEST(WaveformEdits, StatisticsAndDerivative) {
    const auto flat = equidistant({1, 1, 1}, {0}, {1});
    // Equal samples have no spread, yet the expected noise is the machine epsilon of double, not
    // 0.
    flat->statistics(0, 2);
    EXPECT_EQ(flat->baseLine(), 1);
    EXPECT_EQ(flat->rmsNoise(), 2.220446049250313e-16);
    // The exception is caught by hand because its text is checked too. FAIL() ends the test if
    // nothing is thrown.
    try {
        flat->statistics(Waveform::Interval{});
        FAIL();
    } catch (const DataProcessingError& e) {
        EXPECT_STREQ(e.what(), "Interval boundaries ([]) are invalid");
    }
    try {
        // Both bounds are nearest to the sample at 1, so the range has no extent, just like
        // statistics(0, 0) below.
        flat->statistics(Waveform::Interval{0.9, 1.1});
        FAIL();
    } catch (const DataProcessingError& e) {
        EXPECT_STREQ(e.what(), "Interval boundaries (0.9, 1.1) are invalid");
    }
    EXPECT_THROW(flat->statistics(0, 0), DataProcessingError);
    const auto table = equidistant({1, 2}, {0}, {1});
    table->setRawDataConversionMethod(RawDataConversionMethod::table);
    EXPECT_THROW(table->statistics(0, 1), DataProcessingError);

    const auto w = equidistant(ramp(40), {0}, {1});
    EXPECT_EQ(w->derivative({0, 10}), std::nullopt);
    // One bound is not enough to differentiate; the call returns without an error and leaves the
    // derivative empty.
    w->differentiate({0}, NumericalMethods::TvRegDiff::Scale::small, 0.1, 5);
    EXPECT_TRUE(w->diffAmplitude().empty());
    w->differentiate({0, 39}, NumericalMethods::TvRegDiff::Scale::small, 0.1, 5);
    // Only a lower bound is fixed here: the derivative must cover at least the 40 samples.
    EXPECT_GE(w->diffAmplitude().size(), 40u);
    EXPECT_EQ(w->diffDt(), 1.0);
    const auto d = w->derivative({2, 5});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->first, (std::vector<double>{2, 3, 4, 5}));
    // The derivative lookup takes the sample at or before the time, so 2.7 gives index 2, where
    // locateSample() would round to 3.
    EXPECT_EQ(w->derivativeSample(2.7), (std::pair<int64_t, double>{2, 2.0}));
}

#include "CustomUnits/units/Measurement+Constructors.hpp"

// The overloads that take durations must agree with the plain ones: 1 s to 3 s selects the same
// samples as 1 to 3, both ends included.
TEST(WaveformTrimming, DurationMeasurementsUseTheirValues) {
    const auto w = equidistant(ramp(10), {0}, {1});
    using CustomUnits::seconds;
    EXPECT_EQ(w->timesBetween(Waveform::DurationInterval{seconds(1), seconds(3)}), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(w->rawAmplitudesBetween(Waveform::DurationInterval{seconds(1), seconds(2)}), (std::vector<float>{1, 2}));
    // A missing interval gives nullopt; it does not stand for the whole waveform.
    EXPECT_EQ(w->timesAndPhysicalAmplitudesBetween(std::optional<Waveform::DurationInterval>()), std::nullopt);
    EXPECT_EQ(w->samplingInterval(seconds(4)), 1.0);
    w->trim(Waveform::DurationInterval{seconds(1), seconds(3)});
    EXPECT_EQ(w->times(), (std::vector<double>{1, 2, 3}));
}
