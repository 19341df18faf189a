/*
 * Checks how a processed event is built from Tavo content, read back channel by channel, and
 * stored as JSON. Small events made from a parameter table feed the reader functions, so each test
 * controls which values are present, while one fixed content record feeds the builder and the
 * encoding test. Much of the checking concerns edge cases: halves that must round away from zero,
 * divisors below one, integer limits, and absent parameters that must give no answer instead of a
 * wrong one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <string>

#include "PacketHandler/processed/ChannelMask.hpp"
#include "PacketHandler/processed/StoreProcessedEvent.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace PacketHandler;
using P = ProcessedEventParameter;
using V = ProcessedEventValue;
using W = WaveformType;

namespace {

// The number 7 and the time 12.5 are part of the text that the description test expects, so
// changing them here breaks that test.
ProcessedEvent eventWith(ProcessedEvent::Parameters parameters) {
    return ProcessedEvent(Support::UUID(), 12.5, 7, std::nullopt, std::move(parameters));
}

// Amplitudes and divisors are picked to reach the different branches of the builder: -7 over 2
// lands on a half, the zero qtS2N allows no division, and the relative peak amplitudes mix usable
// divisors (2 and 4) with unusable ones (0 and -3).
Shardmill::TavoProcessedEventContent fullContent() {
    Shardmill::TavoProcessedEventContent c;
    c.id = Support::UUID();
    c.eventNumber = 42;
    c.fullEvent = true;
    c.category = 3;
    c.instrumentTime = 1000.25;
    c.tofMean = 100;
    c.tofS2N = 2;
    c.tofPeak1Amplitude = 7;
    c.tofPeak2RelativeAmplitude = 0;
    c.tofPeak3RelativeAmplitude = 2;
    c.tofPeak4RelativeAmplitude = -3;
    c.tofPeak5RelativeAmplitude = 4;
    c.qiMaximumAmplitude = -7;
    c.qiS2N = 2;
    c.qtMaximumAmplitude = 5;
    c.qtS2N = 0;
    c.qvMaximumAmplitude = 9;
    c.qvS2N = 3;
    c.qtImpactTime = 1.0;
    c.qtMaximumAmplitudeTime = 2.0;
    return c;
}

} // namespace

TEST(StoreProcessedEvent, DeltaRoundsHalfAwayFromZero) {
    // Each case is a dividend, a divisor and the expected quotient. 7 / 2 = 3.5 gives 4 and -7 / 2
    // gives -4, while a divisor below one gives 0. The INT64_MAX case fails if the division goes
    // through a double, which cannot hold that value exactly.
    const std::tuple<int64_t, int64_t, int64_t> cases[] = {
        {7, 2, 4}, {-7, 2, -4}, {5, 0, 0}, {5, -1, 0}, {9, 3, 3}, {10, 4, 3}, {INT64_MAX, 1, INT64_MAX}};
    for (const auto& [a, s, expected] : cases) EXPECT_EQ(processedDelta(a, s), expected) << a << "/" << s;
}

TEST(StoreProcessedEvent, BuilderTakesTheHeaderAlwaysAndTheChannelsOfFullEvents) {
    auto content = fullContent();
    // The channel values stay set in the content, so finding just five parameters shows that this
    // flag alone keeps them out of the event.
    content.fullEvent = false;
    const auto header = processedEvent(content, W::midGainWaveform);
    EXPECT_EQ(header.parameters().size(), 5u);
    EXPECT_EQ(header.isFullEvent(), false);
    EXPECT_EQ(header.eventNumber(), 42);
    EXPECT_FALSE(header.eventID());

    const auto full = processedEvent(fullContent(), W::lowGainWaveform);
    EXPECT_EQ(full.parameters().size(), 51u);
    EXPECT_EQ(full.integerValue(P::qiDelta), -4);
    EXPECT_EQ(full.integerValue(P::qtDelta), 0);
    EXPECT_EQ(full.integerValue(P::qvDelta), 3);
    EXPECT_EQ(full.integerValue(P::tofDelta), 4);
    // Peak 1 is the mean plus its own amplitude, 100 + 7. The later peaks add the first amplitude
    // divided by their relative one, and here the quotient is cut, not rounded: 7 / 2 adds 3,
    // although tofDelta above turns the same quotient into 4. For peak 5, 7 / 4 adds 1.
    EXPECT_EQ(full.integerValue(P::tofPeak1Amplitude), 107);
    EXPECT_EQ(full.integerValue(P::tofPeak2Amplitude), 0);   // R < 1: no peak, not the mean
    EXPECT_EQ(full.integerValue(P::tofPeak3Amplitude), 103); // 100 + 7 / 2
    EXPECT_EQ(full.integerValue(P::tofPeak4Amplitude), 0);
    EXPECT_EQ(full.integerValue(P::tofPeak5Amplitude), 101);
    // The gain is stored as a number: 3 for low here, and in the tests below 1 for high and 2 for
    // mid.
    EXPECT_EQ(full.integerValue(P::processedTofWaveform), 3);
    EXPECT_EQ(full.processedTofWaveform(), W::lowGainWaveform);
    EXPECT_EQ(full.value(P::qtImpactTime)->doubleValue, 1.0);
    // The builder leaves these parameters out even for a full event, so readers must cope with
    // their absence.
    for (auto never : {P::eventTime, P::lspost, P::qiVariance, P::qisnr2, P::rawData, P::tofpre,
                       P::qt10PercentAmplitude, P::qiTimeAt90PercentAmplitude})
        EXPECT_FALSE(full.value(never)) << Support::text(never);
}

TEST(StoreProcessedEvent, ReadersAnswerByChannel) {
    // The three auxiliary channels differ on purpose: the target is complete, the ion grid has a
    // zero variance, and the velocity grid lacks the index and time of its maximum. The
    // time-of-flight values are stored once for all three gains.
    const auto event = eventWith({
        {P::qtMaximumAmplitude, V::integer(110)}, {P::qtMaximumAmplitudeIndex, V::integer(4)},
        {P::qtMaximumAmplitudeTime, V::real(2.0)}, {P::qtMean, V::integer(10)}, {P::qtVariance, V::integer(300)},
        {P::qiMaximumAmplitude, V::integer(50)}, {P::qiMaximumAmplitudeIndex, V::integer(4)},
        {P::qiMaximumAmplitudeTime, V::real(2.0)}, {P::qiMean, V::integer(10)}, {P::qiVariance, V::integer(0)},
        {P::qvMaximumAmplitude, V::integer(50)}, {P::qvMean, V::integer(10)}, {P::qvVariance, V::integer(5)},
        {P::tofMean, V::integer(20)}, {P::tofVariance, V::integer(250)}, {P::isTofClipped, V::boolean(true)},
        {P::processedTofWaveform, V::integer(1)},
    });
    // The 100 is the maximum of 110 less the mean of 10. The quotient is cut to a whole number
    // before it is scaled; scaling first would give 3333.
    EXPECT_EQ(snr2(event, W::targetWaveform), 3300);  // (100² / 300 = 33) × 100
    EXPECT_FALSE(snr2(event, W::ionGridWaveform));    // v < 1
    EXPECT_FALSE(snr2(event, W::velocityGridWaveform)); // no maximum index and time
    EXPECT_FALSE(snr2(event, std::nullopt));
    EXPECT_TRUE(hasSnr2(event, W::targetWaveform));
    EXPECT_FALSE(hasSnr2(event, W::ionGridWaveform));
    // The low gain channel gets the shared time-of-flight mean although the processed waveform is
    // the high gain one; the clipped flag below is shared in the same way.
    EXPECT_EQ(mean(event, W::lowGainWaveform), 20);
    EXPECT_EQ(scaledVariance(event, W::highGainWaveform), 3); // 2.5 rounds away from zero
    // The scale is one hundredth. -250 is a half and goes to -3, -249 goes to -2, and 149 goes to
    // 1. The two limits must keep all their digits, which arithmetic in double would lose.
    const std::pair<int64_t, int64_t> variances[] = {{-250, -3}, {-249, -2}, {149, 1}, {INT64_MAX, 92233720368547758},
                                                     {INT64_MIN, -92233720368547758}};
    for (const auto& [v, scaled] : variances)
        EXPECT_EQ(scaledVariance(eventWith({{P::qtVariance, V::integer(v)}}), W::targetWaveform), scaled) << v;
    EXPECT_EQ(isClipped(event, W::midGainWaveform), true);
    EXPECT_FALSE(mean(event, W::other));
    // Having processed data is stricter than having a mean: of the gains checked, only the one
    // named by processedTofWaveform, here 1 for high, answers yes.
    EXPECT_TRUE(hasProcessedData(event, W::highGainWaveform));
    EXPECT_FALSE(hasProcessedData(event, W::midGainWaveform));
    EXPECT_TRUE(hasProcessedData(event, W::targetWaveform));
    // The mapping from parameter to channel is fixed and looks at no event. Time-of-flight peaks
    // count as mid gain whatever gain was processed, and parameters that belong to no single
    // channel give undefined.
    EXPECT_EQ(waveformType(P::reconstructedTimeStamp), W::undefined);
    EXPECT_EQ(waveformType(P::qiMaximumAmplitudeTime), W::ionGridWaveform);
    EXPECT_EQ(waveformType(P::qtTimeAt10PercentAmplitude), W::targetWaveform);
    EXPECT_EQ(waveformType(P::rawData), W::velocityGridWaveform);
    EXPECT_EQ(waveformType(P::tofPeak5Amplitude), W::midGainWaveform);
    EXPECT_EQ(waveformType(P::processedTofWaveform), W::undefined);
    // Both of these source parameters become sample indices, not times, which their names do not
    // make plain.
    EXPECT_EQ(processedEventParameter(Shardmill::TavoProcessedEventParameter::qttimpact), P::qtImpactIndex);
    EXPECT_EQ(processedEventParameter(Shardmill::TavoProcessedEventParameter::toftpeak3), P::tofPeak3Index);
}

TEST(StoreProcessedEvent, SamplesAtTenAndNinetyPercent) {
    // The base line rises from the impact at time 1.0 to a maximum of 100 at time 2.0, above a
    // mean of 5. A fraction f therefore lies at time 1 + f with amplitude 100 f, plus 5 when the
    // mean is included.
    const ProcessedEvent::Parameters line{
        {P::qtMaximumAmplitude, V::integer(100)}, {P::qtMaximumAmplitudeIndex, V::integer(40)},
        {P::qtMaximumAmplitudeTime, V::real(2.0)}, {P::qtImpactIndex, V::integer(10)},
        {P::qtImpactTime, V::real(1.0)}, {P::qtMean, V::integer(5)}};
    struct Case {
        std::string name;
        // Laid over the base line before the event is built; an entry with an empty value removes
        // its key.
        ProcessedEvent::Parameters changes;
        double fraction;
        bool relative;
        std::optional<std::pair<double, int64_t>> expected; // time, raw amplitude
    };
    // A stored 10 % point is returned as it is, 1.3 and 12, instead of the computed 1.1 and 10.
    // There is no sample when the maximum is not later than the impact, when the slope is zero,
    // when the mean is missing, when 90 plus the mean exceeds int64, or when a time was stored as
    // an integer.
    const Case cases[] = {
        {"90 % on the line", {}, 0.9, true, std::pair{1.9, int64_t(90)}},
        {"90 % absolute", {}, 0.9, false, std::pair{1.9, int64_t(95)}},
        {"10 % on the line", {}, 0.1, true, std::pair{1.1, int64_t(10)}},
        {"stored 10 % point", {{P::qt10PercentAmplitude, V::integer(12)}, {P::qtTimeAt10PercentAmplitude, V::real(1.3)}},
         0.1, true, std::pair{1.3, int64_t(12)}},
        {"maximum at the impact", {{P::qtMaximumAmplitudeTime, V::real(1.0)}}, 0.9, true, std::nullopt},
        {"maximum before the impact", {{P::qtMaximumAmplitudeTime, V::real(0.5)}}, 0.1, true, std::nullopt},
        {"zero slope", {{P::qtMaximumAmplitude, V::integer(0)}}, 0.9, true, std::nullopt},
        {"no mean", {{P::qtMean, V{}}}, 0.9, true, std::nullopt},
        {"mean overflows", {{P::qtMean, V::integer(INT64_MAX)}}, 0.9, false, std::nullopt},
        {"maximum time not a double", {{P::qtMaximumAmplitudeTime, V::integer(2)}}, 0.9, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one case's changes out of the next.
        auto parameters = line;
        for (const auto& [key, value] : c.changes) {
            if (!value.integerValue && !value.doubleValue && !value.boolValue)
                parameters.erase(key);
            else
                parameters[key] = value;
        }
        const auto event = eventWith(parameters);
        const auto sample = c.fraction < 0.5 ? sampleAt10Percent(event, W::targetWaveform, nullptr, c.relative)
                                             : sampleAt90Percent(event, W::targetWaveform, nullptr, c.relative);
        // Stops the test on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(sample.has_value(), c.expected.has_value());
        if (!sample) continue;
        // Samples on the line lie between recorded points and report index 0, and so does the
        // stored 10 % point. The physical amplitude stays empty because no spectrometer is passed.
        EXPECT_EQ(sample->index, 0);
        EXPECT_DOUBLE_EQ(sample->time, c.expected->first);
        EXPECT_EQ(sample->rawAmplitude, c.expected->second);
        EXPECT_FALSE(sample->physicalAmplitude);
    }
    const auto event = eventWith(line);
    EXPECT_FALSE(sampleAt90Percent(event, W::velocityGridWaveform, nullptr, true));
    // The rise time is the distance between the two points, 1.9 - 1.1.
    EXPECT_DOUBLE_EQ(*riseTime(event, W::targetWaveform, nullptr), 0.8);
    // The impact is the zero of the line, so with the mean included its amplitude is the mean
    // itself, 5; the maximum below becomes 100 + 5 in the same way.
    const auto impact = impactSample(event, W::targetWaveform, nullptr, false);
    ASSERT_TRUE(impact);
    EXPECT_EQ(impact->index, 10);
    EXPECT_EQ(impact->rawAmplitude, 5);
    const auto maximum = maximumSample(event, W::targetWaveform, nullptr, false);
    ASSERT_TRUE(maximum);
    EXPECT_EQ(maximum->index, 40);
    EXPECT_EQ(maximum->rawAmplitude, 105);
}

// f·A rounds half away from zero; amplitudes and times as Python computes
// them for a maximum at 3.7 µs and the impact at 1.3 µs.
TEST(StoreProcessedEvent, InterpolatedAmplitudesRoundHalfAwayFromZero) {
    // All the products are halves: 0.5 goes to 1, 13.5 to 14 and 22.5 to 23, where rounding halves
    // to even would give 0 for the first and 22 for the last. The time depends on the fraction
    // alone: 1.3 + 0.1 × 2.4 = 1.54 and 1.3 + 0.9 × 2.4 = 3.46 microseconds.
    const std::tuple<int64_t, double, int64_t, double> cases[] = {
        {5, 0.1, 1, 1.5399999999999999e-06},   {-5, 0.1, -1, 1.5399999999999999e-06},
        {15, 0.9, 14, 3.46e-06},               {25, 0.9, 23, 3.46e-06},
        {-15, 0.9, -14, 3.46e-06},
    };
    for (const auto& [a, fraction, amplitude, time] : cases) {
        SCOPED_TRACE(std::to_string(a) + " at " + std::to_string(fraction));
        const auto event = eventWith({{P::qiMaximumAmplitude, V::integer(a)}, {P::qiMaximumAmplitudeIndex, V::integer(40)},
                                      {P::qiMaximumAmplitudeTime, V::real(3.7e-6)}, {P::qiImpactIndex, V::integer(10)},
                                      {P::qiImpactTime, V::real(1.3e-6)}, {P::qiMean, V::integer(5)}});
        const auto sample = fraction < 0.5 ? sampleAt10Percent(event, W::ionGridWaveform, nullptr, true)
                                           : sampleAt90Percent(event, W::ionGridWaveform, nullptr, true);
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->rawAmplitude, amplitude);
        // Compared bit for bit, not within a tolerance, so rearranging the interpolation formula
        // can fail here even when the result is mathematically the same.
        EXPECT_EQ(sample->time, time);
    }
}

TEST(StoreProcessedEvent, PhysicalAmplitudesUseTheFirstDefinitionOfTheChannel) {
    Instruments::Spectrometer spectrometer;
    Instruments::WaveformDefinition ionGrid, target, secondTarget;
    ionGrid.waveformType = W::ionGridWaveform;
    ionGrid.conversion = 2;
    target.waveformType = W::targetWaveform;
    target.conversion = 4;
    secondTarget.waveformType = W::targetWaveform;
    secondTarget.conversion = 8;
    // The order of this list is what the test is about: the ion grid in front must be skipped, and
    // of the two target definitions the earlier one must win.
    spectrometer.auxiliaryDefinitions.write(
        Instruments::SharedList<Instruments::WaveformDefinition>({ionGrid, target, secondTarget}));
    const auto event = eventWith({{P::qtMaximumAmplitude, V::integer(100)}, {P::qtMaximumAmplitudeIndex, V::integer(40)},
                                  {P::qtMaximumAmplitudeTime, V::real(2.0)}, {P::qtImpactIndex, V::integer(10)},
                                  {P::qtImpactTime, V::real(1.0)}, {P::qtMean, V::integer(6)}});
    const auto maximum = maximumSample(event, W::targetWaveform, &spectrometer, false);
    ASSERT_TRUE(maximum);
    EXPECT_EQ(maximum->rawAmplitude, 106);
    // The raw value is divided by the conversion: (100 + 6) / 4 = 26.5. The second target
    // definition would give 13.25 and the ion grid's 53.
    EXPECT_EQ(maximum->physicalAmplitude, 26.5f);
    const auto impact = impactSample(event, W::targetWaveform, &spectrometer, false);
    ASSERT_TRUE(impact);
    EXPECT_EQ(impact->physicalAmplitude, 1.5f);
    // No definition of the channel: no physical amplitude.
    const auto velocity = eventWith({{P::qvMaximumAmplitude, V::integer(9)}, {P::qvMaximumAmplitudeIndex, V::integer(1)},
                                     {P::qvMaximumAmplitudeTime, V::real(1.0)}});
    // This event has no mean, yet the sample exists because a relative amplitude does not need
    // one.
    const auto relative = maximumSample(velocity, W::velocityGridWaveform, &spectrometer, true);
    ASSERT_TRUE(relative);
    EXPECT_FALSE(relative->physicalAmplitude);
}

TEST(StoreProcessedEvent, TofPeaksOfTheProcessedMidGainChannel) {
    ProcessedEvent::Parameters parameters{{P::peakCount, V::integer(3)}, {P::processedTofWaveform, V::integer(2)}};
    for (auto [index, time, amplitude] : {std::tuple{P::tofPeak1Index, P::tofPeak1Time, P::tofPeak1Amplitude},
                                          std::tuple{P::tofPeak4Index, P::tofPeak4Time, P::tofPeak4Amplitude}}) {
        // Peaks 1 and 4 get identical values, so only the peak count can make their answers
        // differ.
        parameters[index] = V::integer(11);
        parameters[time] = V::real(0.5);
        parameters[amplitude] = V::integer(300);
    }
    auto event = eventWith(parameters);
    EXPECT_TRUE(tofPeakSample(event, 1, W::midGainWaveform));
    EXPECT_FALSE(tofPeakSample(event, 4, W::midGainWaveform)); // beyond the peak count
    EXPECT_FALSE(tofPeakValues(event, 1, W::highGainWaveform));
    EXPECT_FALSE(tofPeakValues(event, 1, W::lowGainWaveform));
    // With the count raised to 5, the values of peak 4 that were there all along become visible.
    parameters[P::peakCount] = V::integer(5);
    event = eventWith(parameters);
    ASSERT_TRUE(tofPeakSample(event, 4, W::midGainWaveform));
    EXPECT_EQ(tofPeakSample(event, 4, W::midGainWaveform)->rawAmplitude, 300);
    // Naming the high gain waveform as the processed one takes the peaks away from the mid gain
    // channel, though the peak values are unchanged.
    parameters[P::processedTofWaveform] = V::integer(1);
    EXPECT_FALSE(tofPeakValues(eventWith(parameters), 1, W::midGainWaveform));
}

TEST(StoreProcessedEvent, ChannelMasks) {
    // Each waveform has one bit: 4 is mid gain, 8 low gain, 32 the target, and 126 all six
    // together. Bit 1 belongs to the header and names no waveform, and the unknown bit 128 is
    // ignored. Negative masks give nothing even though their bit patterns would match: -1 has
    // every bit set.
    const std::pair<int64_t, std::set<W>> cases[] = {
        {0, {}}, {-1, {}}, {-126, {}}, {1, {}}, {4, {W::midGainWaveform}}, {8, {W::lowGainWaveform}},
        {126, {W::highGainWaveform, W::midGainWaveform, W::lowGainWaveform, W::velocityGridWaveform,
               W::targetWaveform, W::ionGridWaveform}},
        {128 + 32, {W::targetWaveform}},
    };
    for (const auto& [mask, types] : cases) {
        EXPECT_EQ(waveformTypes(mask), types) << mask;
        // Goes through all waveform types, so those without a bit of their own must answer false
        // for every mask.
        for (auto type : Support::allCases<W>()) EXPECT_EQ(channelMask(mask, type), types.count(type) == 1);
    }
    // The header's 1, mid gain's 4 and the ion grid's 64 add up to 69.
    EXPECT_EQ(channelMask(std::set{Shardmill::TavoSciDataType::header, Shardmill::TavoSciDataType::midGainWaveform,
                                   Shardmill::TavoSciDataType::ionGridWaveform}),
              69);
    EXPECT_EQ(tavoSciDataType(W::lowGainWaveform), Shardmill::TavoSciDataType::lowGainWaveform);
    EXPECT_EQ(tavoSciDataType(W::secondaryTargetWaveform), Shardmill::TavoSciDataType::undefined);
}

TEST(StoreProcessedEvent, DescriptionAndStoredForm) {
    EXPECT_EQ(description(eventWith({})), "event number 7  time: 12.5");
    const auto event = eventWith({{P::isFullEvent, V::boolean(true)}, {P::category, V::integer(2)},
                                  {P::qiImpactTime, V::real(1.0)}, {P::rawData, V{}}});
    // The lines do not come in the order given above, where isFullEvent stands first. A parameter
    // without a value is still listed, with a question mark, and a whole real number keeps its
    // decimal.
    EXPECT_EQ(description(event),
              "event number 7  time: 12.5\n  category: 2\n  rawData: ?\n  isFullEvent: true\n  qiImpactTime: 1.0");

    // The event records' stored form: either module reads what the other writes.
    const auto json = nlohmann::json::parse(Support::JSONEncoder().encode(processedEvent(fullContent(), W::midGainWaveform)));
    // An absent event identifier is written as an explicit null, while the decoder below must also
    // accept a document without the key.
    EXPECT_TRUE(json.contains("eventID") && json["eventID"].is_null());
    // The parameters form one flat array in which each key is followed by its value, so 51
    // parameters take 102 elements.
    EXPECT_EQ(json["parameters"].size(), 102u);
    auto withoutID = json;
    withoutID.erase("eventID");
    const auto back = Support::JSONDecoder().decode<ProcessedEvent>(withoutID.dump());
    EXPECT_FALSE(back.eventID());
    EXPECT_EQ(back.parameters().size(), 51u);
    EXPECT_EQ(back.integerValue(P::tofPeak3Amplitude), 103);
    // A hand-written document in the same form: key 0, the category, is followed by a value object
    // whose unused members are null.
    const auto stored = nlohmann::json::parse(
        R"({"id":"8F0B1E9C-8C27-4E5B-9B8C-1D2E3F405162","parameters":[0,{"integerValue":4,"boolValue":null,"doubleValue":null}],"instrumentTime":3.5,"eventNumber":9,"eventID":null})");
    EXPECT_EQ(Support::JSONDecoder().decode<ProcessedEvent>(stored.dump()).category(), 4);
}
