/*
 * Checks ProcessedEvent, a map from numbered parameters to integer, real or boolean values,
 * together with the results it derives per waveform type. Parameters starting with tof serve the
 * three gain channels, qt the target, qi the ion grid and qv the velocity grid. Most tests build
 * an event from a few parameters and ask for means, edge points, samples or signal to noise; an
 * input that is missing or unusable yields an empty answer, not an error. The last tests link an
 * event to its spectrum and take it through JSON, including a reading by Python.
 */
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "EventRecordFiles.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "SpectrumFields/TestSpectrum.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "events/records/ProcessedEvent.hpp"

namespace {

using Events::ProcessedEvent;
using P = Events::ProcessedEventParameter;
using V = Events::ProcessedEventValue;
using WT = Waveforms::WaveformType;

V integer(int64_t v) { return V::integer(v); }
V real(double v) { return V::real(v); }

// Supplies what the tests rarely care about: a new id, instrument time 0 and no event ID. The map
// is taken by value, so a caller can change its own copy and build another event from it.
ProcessedEvent event(ProcessedEvent::Parameters parameters, int64_t number = 1) {
    return ProcessedEvent(Support::UUID(), 0.0, number, std::nullopt, std::move(parameters));
}

// The target channel's maximum at 2.0 with 1000, impact at 1.0, mean 10.
ProcessedEvent::Parameters targetPulse() {
    return {{P::qtMaximumAmplitudeIndex, integer(20)},
            {P::qtMaximumAmplitudeTime, real(2.0)},
            {P::qtMaximumAmplitude, integer(1000)},
            {P::qtImpactIndex, integer(10)},
            {P::qtImpactTime, real(1.0)},
            {P::qtMean, integer(10)}};
}

const WT allTypes[] = {WT::undefined,
                       WT::highGainWaveform,
                       WT::midGainWaveform,
                       WT::lowGainWaveform,
                       WT::velocityGridWaveform,
                       WT::targetWaveform,
                       WT::ionGridWaveform,
                       WT::highGainTargetWaveform,
                       WT::lowGainTargetWaveform,
                       WT::accelerationGridWaveform,
                       WT::secondaryTargetWaveform,
                       WT::other};

TEST(ProcessedEventParameter, RawValuesCoverZeroTo72Once) {
    // The raw values run without a gap from 0 to 72, and the neighbours 73 and -1 are refused.
    for (int64_t raw = 0; raw < 73; ++raw)
        EXPECT_TRUE(Support::fromRaw<P>(raw)) << raw;
    EXPECT_FALSE(Support::fromRaw<P>(int64_t(73)));
    EXPECT_FALSE(Support::fromRaw<P>(int64_t(-1)));
    // These numbers are the keys in stored JSON, so an enumerator inserted in the middle would
    // give existing files another meaning. The three values near the end would reveal such a
    // shift.
    EXPECT_EQ(Support::rawValue(P::isFullEvent), 60);
    EXPECT_EQ(Support::rawValue(P::processedTofWaveform), 71);
    EXPECT_EQ(Support::rawValue(P::reconstructedTimeStamp), 72);
}

TEST(ProcessedEvent, EmptyEventAnswersNothing) {
    const auto empty = event({});
    // Without the parameter the answer is the undefined type, not an empty optional.
    EXPECT_EQ(empty.processedTofWaveform(), WT::undefined);
    EXPECT_FALSE(empty.category());
    EXPECT_FALSE(empty.isFullEvent());
    EXPECT_FALSE(empty.peakCount());
    for (const auto type : allTypes) {
        // True although nothing is stored: this says whether the processed waveform allows values
        // for the type, not whether there are any. To find data, ask for the value itself.
        EXPECT_TRUE(empty.hasValues(type));
        EXPECT_FALSE(empty.hasSignal(type));
        EXPECT_FALSE(empty.mean(type));
        EXPECT_FALSE(empty.delta(type));
        EXPECT_FALSE(empty.signalToNoise(type));
        EXPECT_FALSE(empty.isClipped(type));
        EXPECT_FALSE(empty.variance(type));
        EXPECT_FALSE(empty.snr2(type));
        EXPECT_FALSE(empty.riseTime(type));
        EXPECT_FALSE(empty.impactSample(type, nullptr, true));
        EXPECT_FALSE(empty.peakSample(1, type));
    }
}

TEST(ProcessedEvent, ProcessedTofWaveformSelectsTheTimeOfFlightValues) {
    struct Case {
        int64_t processed;
        WT expectedType;
        // Whether the high, mid and low gain channels still hand out their mean.
        bool high, mid, low;
    };
    // Naming one of the gain channels shuts out the other two: with 2 just the mid gain answers.
    // The remaining rows name none of the three, so all of them answer.
    const Case cases[] = {
        {2, WT::midGainWaveform, false, true, false},
        {5, WT::targetWaveform, true, true, true}, // a charge channel does not restrict
        {100, WT::other, true, true, true},
        {11, WT::undefined, true, true, true}, // no waveform type
    };
    for (const auto& c : cases) {
        // The event holds a single tofMean for all three gains; the type asked for decides merely
        // whether it is handed out.
        const auto e = event({{P::processedTofWaveform, integer(c.processed)},
                              {P::tofMean, integer(7)},
                              {P::tofVariance, integer(300)},
                              {P::qtMean, integer(4)}});
        SCOPED_TRACE(c.processed);
        EXPECT_EQ(e.processedTofWaveform(), c.expectedType);
        EXPECT_EQ(e.mean(WT::highGainWaveform).has_value(), c.high);
        EXPECT_EQ(e.mean(WT::midGainWaveform).has_value(), c.mid);
        EXPECT_EQ(e.mean(WT::lowGainWaveform).has_value(), c.low);
        // The target has its own mean, which the choice of gain does not affect.
        EXPECT_EQ(e.mean(WT::targetWaveform), 4);
        EXPECT_EQ(e.rawVariance(WT::highGainWaveform), 300); // without the availability rule
    }
}

TEST(ProcessedEvent, VarianceRoundsHalfAwayFromZero) {
    // The stored number is a hundred times the variance: 250 stands for 2.5 and becomes 3, 249
    // becomes 2, and negative values mirror this. The two extremes must be rounded without adding
    // 50 first, which would overflow.
    const std::pair<int64_t, int64_t> cases[] = {{250, 3},  {249, 2}, {-250, -3}, {-249, -2}, {0, 0},
                                                 {INT64_MAX, 92233720368547758}, {INT64_MIN, -92233720368547758}};
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(event({{P::qiVariance, integer(raw)}}).variance(WT::ionGridWaveform), expected) << raw;
}

TEST(ProcessedEvent, TenAndNinetyPercentPointsLieOnThePulseEdge) {
    // The edge is a straight line from 0 at the impact time 1.0 to 1000 at time 2.0. Ten percent
    // is therefore 100 at 1.0 + 0.1 = 1.1, ninety percent is 900 at 1.9, and the rise time is
    // their difference, 0.8.
    const auto e = event(targetPulse());
    const auto ten = e.tenPercentValues(WT::targetWaveform);
    ASSERT_TRUE(ten);
    // A point is a list of index, time and amplitude. The index is 0 here, so it must not be used
    // to find a sample in the waveform.
    EXPECT_EQ((*ten)[0].integerValue, 0);
    EXPECT_NEAR(*(*ten)[1].doubleValue, 1.1, 1e-12);
    EXPECT_EQ((*ten)[2].integerValue, 100);
    const auto ninety = e.ninetyPercentValues(WT::targetWaveform);
    ASSERT_TRUE(ninety);
    EXPECT_NEAR(*(*ninety)[1].doubleValue, 1.9, 1e-12);
    EXPECT_EQ((*ninety)[2].integerValue, 900);
    ASSERT_TRUE(e.riseTime(WT::targetWaveform));
    EXPECT_NEAR(*e.riseTime(WT::targetWaveform), 0.8, 1e-12);

    // The mean does not enter the numbers above, yet it is required: the impact values include it,
    // and without a complete impact there is no edge to work from.
    auto withoutMean = targetPulse();
    withoutMean.erase(P::qtMean);
    const auto incomplete = event(withoutMean);
    EXPECT_FALSE(incomplete.tenPercentValues(WT::targetWaveform));
    EXPECT_FALSE(incomplete.ninetyPercentValues(WT::targetWaveform));
    EXPECT_FALSE(incomplete.riseTime(WT::targetWaveform));

    // No edge: a flat pulse, or a maximum at the impact time.
    auto flat = targetPulse();
    flat[P::qtMaximumAmplitude] = integer(0);
    auto instant = targetPulse();
    instant[P::qtMaximumAmplitudeTime] = real(1.0);
    // An amplitude of 0 gives the line no height, and equal times would mean dividing by zero, so
    // both must end in an empty result and not in infinite times.
    for (const auto& parameters : {flat, instant}) {
        EXPECT_FALSE(event(parameters).tenPercentValues(WT::targetWaveform));
        EXPECT_FALSE(event(parameters).riseTime(WT::targetWaveform));
    }
}

TEST(ProcessedEvent, StoredTenPercentPointWins) {
    auto parameters = targetPulse();
    // Both stored values differ from the computed 1.1 and 100, so the result shows which source
    // was used.
    parameters[P::qtTimeAt10PercentAmplitude] = real(1.25);
    parameters[P::qt10PercentAmplitude] = integer(111);
    const auto e = event(parameters);
    const auto ten = e.tenPercentValues(WT::targetWaveform);
    ASSERT_TRUE(ten);
    EXPECT_EQ((*ten)[0].integerValue, 0);
    EXPECT_EQ((*ten)[1].doubleValue, 1.25);
    EXPECT_EQ((*ten)[2].integerValue, 111);
    // The last argument asks for a relative sample, so the mean of 10 is not added to 111.
    const auto sample = e.tenPercentSample(WT::targetWaveform, nullptr, true);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->time, 1.25);
    EXPECT_EQ(sample->rawAmplitude, 111);

    // The velocity grid has a maximum but neither stored points nor an impact.
    const auto qv = event({{P::qvMaximumAmplitudeIndex, integer(1)},
                           {P::qvMaximumAmplitudeTime, real(2.0)},
                           {P::qvMaximumAmplitude, integer(50)}});
    EXPECT_TRUE(qv.maximumAmplitudeValues(WT::velocityGridWaveform));
    EXPECT_FALSE(qv.tenPercentValues(WT::velocityGridWaveform));
}

TEST(ProcessedEvent, SamplesAddTheMeanUnlessRelative) {
    const auto e = event(targetPulse());
    // The amplitude slot of the impact values holds the mean, so even the relative sample shows
    // 10.
    const auto relative = e.impactSample(WT::targetWaveform, nullptr, true);
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->rawAmplitude, 10);
    EXPECT_EQ(relative->index, 10);
    EXPECT_EQ(relative->time, 1.0);
    // No spectrometer was passed, so there is no factor to convert with.
    EXPECT_FALSE(relative->physicalAmplitude);
    const auto absolute = e.impactSample(WT::targetWaveform, nullptr, false);
    ASSERT_TRUE(absolute);
    EXPECT_EQ(absolute->rawAmplitude, 20); // the impact list carries the mean, added once more

    // With a spectrometer that defines the channel: raw ÷ its conversion factor.
    Instruments::Spectrometer spectrometer;
    Instruments::WaveformDefinition target;
    target.waveformType = WT::targetWaveform;
    target.conversion = 4;
    // The definitions must be in the spectrometer before the sample is requested, as the factor is
    // looked up there by waveform type.
    spectrometer.auxiliaryDefinitions.write(Instruments::SharedList<Instruments::WaveformDefinition>({target}));
    // The mean is added before the conversion: 1000 + 10 = 1010, then 1010 / 4 = 252.5.
    const auto maximum = e.maximumAmplitudeSample(WT::targetWaveform, &spectrometer, false);
    ASSERT_TRUE(maximum);
    EXPECT_EQ(maximum->rawAmplitude, 1010);
    EXPECT_EQ(maximum->physicalAmplitude, 1010.0f / 4.0f);
    // The event has no ion grid values, and a spectrometer cannot make up for that.
    EXPECT_FALSE(e.maximumAmplitudeSample(WT::ionGridWaveform, &spectrometer, true));

    // A maximum counts as index, time and amplitude together; an amplitude alone is not reported.
    EXPECT_FALSE(event({{P::qiMaximumAmplitude, integer(5)}}).maximumAmplitude(WT::ionGridWaveform));
}

TEST(ProcessedEvent, PeaksOfTheMidGainChannelUpToPeakCount) {
    // Peak 4 is stored although the count is 3, to tell the checked access from the direct one.
    ProcessedEvent::Parameters parameters{{P::peakCount, integer(3)},          {P::tofPeak4Index, integer(40)},
                                          {P::tofPeak4Time, real(4e-6)},       {P::tofPeak4Amplitude, integer(44)},
                                          {P::tofPeak1Index, integer(10)},     {P::tofPeak1Time, real(1e-6)},
                                          {P::tofPeak1Amplitude, integer(11)}, {P::tofMean, integer(5)}};
    const auto e = event(parameters);
    // peakSample respects the count and refuses peak 4, while peak4Values returns what is stored
    // regardless of it.
    EXPECT_FALSE(e.peakSample(4, WT::midGainWaveform));
    EXPECT_TRUE(e.peak4Values(WT::midGainWaveform));
    // Peaks are numbered from 1, so 0 is not the first one, and a number beyond the count is
    // refused as well.
    EXPECT_FALSE(e.peakSample(0, WT::midGainWaveform));
    EXPECT_FALSE(e.peakSample(6, WT::midGainWaveform));
    const auto first = e.peakSample(1, WT::midGainWaveform);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rawAmplitude, 11); // no mean added
    EXPECT_EQ(first->index, 10);

    // With the high gain processed, no channel offers peaks: the high gain has none by design of
    // these calls, and the mid gain is shut out.
    parameters[P::processedTofWaveform] = integer(1);
    const auto highGain = event(parameters);
    EXPECT_FALSE(highGain.peakSample(1, WT::highGainWaveform));
    EXPECT_FALSE(highGain.peak1Values(WT::highGainWaveform));
    EXPECT_FALSE(highGain.peak1Values(WT::midGainWaveform)); // another gain was processed
}

TEST(ProcessedEvent, Snr2IsTheSquaredExcessOverTheVariance) {
    constexpr int64_t big = std::numeric_limits<int64_t>::max();
    struct Case {
        int64_t amplitude, mean, variance;
        // Empty where no ratio can be formed, which differs from 0, a ratio too small to count.
        std::optional<int64_t> snr2;
    };
    // The square is divided by the stored variance in whole numbers and then multiplied by 100. An
    // excess of 40 gives 1600 / 400 = 4, hence 400, whereas 1600 / 1700 is cut to 0 and stays 0.
    // At 2^31 the square 2^62 still fits, but not a hundred times that.
    const Case cases[] = {
        {50, 10, 400, 400},
        {50, 10, 1700, 0},
        {50, 10, 0, std::nullopt},              // no variance
        {big, -1, 400, std::nullopt},           // the difference overflows
        {int64_t(1) << 33, 0, 1, std::nullopt}, // its square overflows
        {int64_t(1) << 31, 0, 1, std::nullopt}, // the percentage overflows
        {10, 50, 400, 400},                     // below the mean
    };
    for (const auto& c : cases) {
        const auto e = event({{P::qtMaximumAmplitudeIndex, integer(1)},
                              {P::qtMaximumAmplitudeTime, real(1.0)},
                              {P::qtMaximumAmplitude, integer(c.amplitude)},
                              {P::qtMean, integer(c.mean)},
                              {P::qtVariance, integer(c.variance)}});
        SCOPED_TRACE(std::to_string(c.amplitude) + " " + std::to_string(c.variance));
        EXPECT_EQ(e.snr2(WT::targetWaveform), c.snr2);
        // A signal needs a ratio above 0, so the 1700 row has none although its maximum exceeds
        // the mean by 40. The row below the mean does have one, because squaring drops the sign.
        EXPECT_EQ(e.hasSignal(WT::targetWaveform), c.snr2 && *c.snr2 > 0);
        // Only target values are stored, so the mid gain must not borrow them.
        EXPECT_FALSE(e.snr2(WT::midGainWaveform));
    }
}

TEST(ProcessedEvent, SampleWithAnOverflowingMeanIsAbsent) {
    // The largest int64_t plus a mean of 1 cannot be represented. The relative sample skips the
    // addition and still exists; the absolute one is dropped rather than wrapping to a negative
    // amplitude.
    const auto e = event({{P::qiMaximumAmplitudeIndex, integer(1)},
                          {P::qiMaximumAmplitudeTime, real(1.0)},
                          {P::qiMaximumAmplitude, integer(std::numeric_limits<int64_t>::max())},
                          {P::qiMean, integer(1)}});
    EXPECT_TRUE(e.maximumAmplitudeSample(WT::ionGridWaveform, nullptr, true));
    EXPECT_FALSE(e.maximumAmplitudeSample(WT::ionGridWaveform, nullptr, false));
}

TEST(ProcessedEvent, LinksTheFirstSpectrumOfItsNumber) {
    const auto e = event({}, 7);
    // Two spectra carry number 7, so linking has to stop after the first match.
    std::vector<std::shared_ptr<Events::SpectrumFields>> spectra{
        TestSpectrum::TestSpectrum::make(6), TestSpectrum::TestSpectrum::make(7), TestSpectrum::TestSpectrum::make(7)};
    // The link is stored in the spectrum, as the event's id; the event itself is const here and
    // does not change.
    e.linkSpectrum(spectra);
    EXPECT_FALSE(spectra[0]->processedEventUUID().read());
    EXPECT_EQ(spectra[1]->processedEventUUID().read(), e.id());
    EXPECT_FALSE(spectra[2]->processedEventUUID().read());
}

TEST(ProcessedEvent, DecodesThePythonFixtureAndRoundTrips) {
    // This text was written by Python, so decoding it shows that the layout agrees with another
    // JSON writer and not just with our own encoder.
    const auto json = EventRecordFiles::readText(EventRecordFiles::fixture("processed-event.json"));
    const auto e = Support::JSONDecoder().decode<ProcessedEvent>(json);
    EXPECT_EQ(e.id().uuidString(), "6A3F1C2E-9B7D-4E11-8F00-1234567890AB");
    EXPECT_EQ(e.category(), 3);
    EXPECT_EQ(e.isFullEvent(), true);
    EXPECT_EQ(e.value(P::qtImpactTime)->doubleValue, 1.0);
    EXPECT_EQ(e.instrumentTime(), 12.5);
    EXPECT_EQ(e.eventNumber(), 4711);
    EXPECT_FALSE(e.eventID());

    const auto written = Support::JSONEncoder().encode(e);
    const auto back = Support::JSONDecoder().decode<ProcessedEvent>(written);
    // Size and mean together show that keys and value kinds survive the second decoding.
    EXPECT_EQ(back.parameters().size(), 4u);
    EXPECT_EQ(back.mean(WT::targetWaveform), 10);
    // Placed after the decoding checks, so that a machine without Python still runs those and
    // skips just the part below.
    if (!EventRecordFiles::hasPython()) GTEST_SKIP() << "no /usr/bin/python3";
    const auto read = EventRecordFiles::readWithPython("json", written);
    EXPECT_NE(read.find("id='6A3F1C2E-9B7D-4E11-8F00-1234567890AB'\n"), std::string::npos) << read;
    EXPECT_NE(read.find("eventID=None\n"), std::string::npos) << read;
    // Key 60 is isFullEvent. The value names all three kinds, and the two unused ones arrive in
    // Python as None.
    EXPECT_NE(read.find("60, {integerValue: None, boolValue: True, doubleValue: None}"), std::string::npos) << read;
}

TEST(ProcessedEvent, DecodingFailures) {
    // The two fragments hold the valid remainder of a record, so each row below spells out just
    // the part it varies.
    const std::string id = R"("id": "6A3F1C2E-9B7D-4E11-8F00-1234567890AB")";
    const std::string rest = R"("instrumentTime": 1.0, "eventNumber": 2)";
    struct Case {
        std::string json;
        bool decodes;
    };
    // The parameters are a flat list in which keys and values alternate. The failing rows have a
    // key without a value, the unknown key 73, a value that is no object, no list at all, a
    // missing or null id, and no event number.
    const Case cases[] = {
        {"{" + id + R"(, "parameters": [0, {"integerValue": 3}], )" + rest + "}", true},
        {"{" + id + R"(, "parameters": [0, {"integerValue": 3}], "eventID": null, )" + rest + "}", true},
        {"{" + id + R"(, "parameters": [0], )" + rest + "}", false},
        {"{" + id + R"(, "parameters": [73, {"integerValue": 3}], )" + rest + "}", false},
        {"{" + id + R"(, "parameters": [0, 3], )" + rest + "}", false},
        {"{" + id + R"(, )" + rest + "}", false},
        {R"({"parameters": [], )" + rest + "}", false},
        {R"({"id": null, "parameters": [], )" + rest + "}", false},
        {"{" + id + R"(, "parameters": [], "instrumentTime": 1.0})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        if (c.decodes) {
            const auto e = Support::JSONDecoder().decode<ProcessedEvent>(c.json);
            // Key 0 is the category, and both accepted rows give it 3. A null eventID reads the
            // same as an absent one.
            EXPECT_EQ(e.category(), 3);
            EXPECT_FALSE(e.eventID());
        } else {
            EXPECT_THROW(Support::JSONDecoder().decode<ProcessedEvent>(c.json), Support::DecodingError);
        }
    }
    // A repeated key keeps its later value.
    const auto repeated = Support::JSONDecoder().decode<ProcessedEvent>(
        "{" + id + R"(, "parameters": [0, {"integerValue": 3}, 0, {"integerValue": 4}], )" + rest + "}");
    EXPECT_EQ(repeated.category(), 4);
}

TEST(ProcessedEvent, DecodingReadsTheKeysInTheInitialisersOrder) {
    // id, instrumentTime, eventNumber, eventID, then parameters: with two faults the earlier key's is reported.
    const std::string id = R"("id": "6A3F1C2E-9B7D-4E11-8F00-1234567890AB")";
    // The first three rows also have a faulty parameter list, which stays unreported because it is
    // read last. The final row has that fault alone, which proves that it is detected.
    const std::pair<std::string, std::string> cases[] = {
        {"{" + id + R"(, "parameters": [0], "eventNumber": 2})", "instrumentTime"},
        {"{" + id + R"(, "parameters": [73, {}], "instrumentTime": 1.0, "eventNumber": 2.5})", "eventNumber"},
        {"{" + id + R"(, "parameters": [0], "instrumentTime": 1.0, "eventNumber": 2, "eventID": 5})", "eventID"},
        {"{" + id + R"(, "parameters": [0], "instrumentTime": 1.0, "eventNumber": 2})", "parameters"},
    };
    for (const auto& [json, key] : cases) {
        SCOPED_TRACE(json);
        try {
            Support::JSONDecoder().decode<ProcessedEvent>(json);
            // Reached when decoding succeeds; without it such a row would pass unnoticed.
            ADD_FAILURE() << "decoded";
        } catch (const Support::DecodingError& error) {
            // Looks for the key's name anywhere in the message, so the wording around it may
            // change.
            EXPECT_NE(std::string(error.what()).find(key), std::string::npos) << error.what();
        }
    }
}

} // namespace
