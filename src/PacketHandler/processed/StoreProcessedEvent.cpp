/*
 * Fills a processed event's parameter map from decoded packet content and answers questions about
 * such events: statistics, clipping, signal-to-noise figures, sample points and text. The channel
 * readers share one constant table that leads from a waveform type to its parameter keys, then
 * look those keys up in the event's map, so a value missing there comes back as an empty optional.
 * Samples of the charge channels end in one helper that adds the mean and converts to a physical
 * amplitude, while time-of-flight peaks are left to the event itself. Nothing here changes an
 * event once it is built.
 */
#include "PacketHandler/processed/StoreProcessedEvent.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "NumericalMethods/DoubleDescription.hpp"

namespace PacketHandler {

namespace {

using P = ProcessedEventParameter;
using V = ProcessedEventValue;

// The three time-of-flight gain channels count as one here: whichever is asked for, the lookups
// below use the mid gain row.
bool isTof(WaveformType type) {
    return type == WaveformType::highGainWaveform || type == WaveformType::midGainWaveform ||
           type == WaveformType::lowGainWaveform;
}

// One row per channel: the columns of the readers and the keys of the samples.
struct Channel {
    WaveformType type;
    P mean, delta, s2n, variance, clipped;
    // An empty key marks a value the channel has no parameter for; the readers treat it like an
    // entry missing from the event.
    std::optional<P> maximumIndex, maximumTime, maximumAmplitude;
    std::optional<P> impactIndex, impactTime;
    std::optional<P> tenTime, tenAmplitude, ninetyTime, ninetyAmplitude;
};

// The mid gain row must stay first, because channel() returns element 0 for the TOF types. Columns
// are filled by position, so a row has to keep the order of the fields in Channel.
const Channel channels[] = {
    {WaveformType::midGainWaveform, P::tofMean, P::tofDelta, P::tofS2N, P::tofVariance, P::isTofClipped, {}, {}, {},
     {}, {}, {}, {}, {}, {}},
    {WaveformType::velocityGridWaveform, P::qvMean, P::qvDelta, P::qvS2N, P::qvVariance, P::isQVClipped,
     P::qvMaximumAmplitudeIndex, P::qvMaximumAmplitudeTime, P::qvMaximumAmplitude, {}, {}, {}, {}, {}, {}},
    {WaveformType::targetWaveform, P::qtMean, P::qtDelta, P::qtS2N, P::qtVariance, P::isQTClipped,
     P::qtMaximumAmplitudeIndex, P::qtMaximumAmplitudeTime, P::qtMaximumAmplitude, P::qtImpactIndex, P::qtImpactTime,
     P::qtTimeAt10PercentAmplitude, P::qt10PercentAmplitude, P::qtTimeAt90PercentAmplitude, P::qt90PercentAmplitude},
    {WaveformType::ionGridWaveform, P::qiMean, P::qiDelta, P::qiS2N, P::qiVariance, P::isQIClipped,
     P::qiMaximumAmplitudeIndex, P::qiMaximumAmplitudeTime, P::qiMaximumAmplitude, P::qiImpactIndex, P::qiImpactTime,
     P::qiTimeAt10PercentAmplitude, P::qi10PercentAmplitude, P::qiTimeAt90PercentAmplitude, P::qi90PercentAmplitude},
};

// Gives a null pointer for a type without a row, such as undefined, so callers test the result
// before using it.
const Channel* channel(WaveformType type) {
    if (isTof(type)) return &channels[0];
    for (const auto& c : channels)
        if (c.type == type) return &c;
    return nullptr;
}
// The charge channels (QV, QT, QI).
const Channel* chargeChannel(WaveformType type) { return isTof(type) ? nullptr : channel(type); }

// Halves move away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int64_t roundedHalfAway(double value) { return int64_t(std::llround(value)); }

// The pointer leads into the event's parameter map, so it must not outlive the event. Null means
// the parameter is absent.
const V* entry(const ProcessedEvent& event, P parameter) {
    const auto found = event.parameters().find(parameter);
    return found == event.parameters().end() ? nullptr : &found->second;
}
const V* entry(const ProcessedEvent& event, std::optional<P> parameter) {
    return parameter ? entry(event, *parameter) : nullptr;
}

// Empty both when the parameter is absent and when its value is held as another kind, such as a
// real number.
std::optional<int64_t> integer(const ProcessedEvent& event, std::optional<P> parameter) {
    const V* value = entry(event, parameter);
    return value ? value->integerValue : std::nullopt;
}

// Steps 2 to 4 of every sample: index, time and stored amplitude, the mean
// added for an absolute sample, the physical amplitude.
std::optional<Sample> finish(const ProcessedEvent& event, WaveformType type, std::optional<int64_t> index,
                             std::optional<double> time, std::optional<int64_t> amplitude,
                             const Instruments::Spectrometer* spectrometer, bool relative) {
    if (!time || !amplitude) return std::nullopt;
    int64_t raw = *amplitude;
    if (!relative) {
        const auto m = mean(event, type);
        // An absolute sample cannot do without the mean: if there is none, or the sum passes 64
        // bits, there is no sample. A stored 50 over a mean of 10 becomes 60.
        if (!m || __builtin_add_overflow(raw, *m, &raw)) return std::nullopt;
    }
    // A missing index turns into 0 instead of dropping the sample, unlike a missing time or
    // amplitude.
    Sample sample{index.value_or(0), *time, raw, std::nullopt};
    if (spectrometer)
        if (const auto factor = spectrometer->auxiliaryConversion(type))
            sample.physicalAmplitude = float(raw) / *factor;
    return sample;
}

// Finds the 10 or 90 percent point of a charge signal's rise, from the stored pair if the event
// has one, otherwise on a straight line between impact and maximum. The sample carries index 0
// either way.
std::optional<Sample> fractionSample(const ProcessedEvent& event, WaveformType type, double fraction,
                                     const Instruments::Spectrometer* spectrometer, bool relative) {
    const Channel* c = chargeChannel(type);
    // The impact key is what separates QT and QI from QV, whose row has no impact or percentage
    // columns.
    if (!c || !c->impactIndex) return std::nullopt;
    const bool ten = fraction < 0.5;
    const V* storedTime = entry(event, ten ? c->tenTime : c->ninetyTime);
    const V* storedAmplitude = entry(event, ten ? c->tenAmplitude : c->ninetyAmplitude);
    // Both stored parts have to be present. Once they are, their result is final: the line is not
    // tried even if finish() returns nothing.
    if (storedTime && storedAmplitude)
        return finish(event, type, 0, storedTime->doubleValue, storedAmplitude->integerValue, spectrometer, relative);

    const V* maxIndex = entry(event, c->maximumIndex);
    const V* maxTime = entry(event, c->maximumTime);
    const V* maxAmplitude = entry(event, c->maximumAmplitude);
    const V* impactIndex = entry(event, c->impactIndex);
    const V* impactTime = entry(event, c->impactTime);
    const V* channelMean = entry(event, c->mean);
    // The two indices and the mean take no part in placing the point, yet a missing one still
    // rules the sample out, a relative sample included.
    if (!maxIndex || !maxTime || !maxAmplitude || !impactIndex || !impactTime || !channelMean) return std::nullopt;
    if (!maxAmplitude->integerValue || !maxTime->doubleValue || !impactTime->doubleValue) return std::nullopt;
    const int64_t a = *maxAmplitude->integerValue;
    // The comparison of these times below is written as a negation so that a NaN is turned away
    // too.
    const double tm = *maxTime->doubleValue, ti = *impactTime->doubleValue;
    // The line from the impact (height 0) to the maximum: no slope, or a
    // maximum not after the impact, places no point on it.
    if (a == 0 || !(tm - ti > 0)) return std::nullopt;
    // With the impact at time 10 and a maximum of 100 at time 20 the slope is 10. The 0.1 fraction
    // then has height 10 and time (10 + 10 * 10) / 10 = 11.
    const double height = fraction * double(a);
    const double slope = double(a) / (tm - ti);
    const double time = (height + ti * slope) / slope;
    if (!std::isfinite(time)) return std::nullopt;
    // Rounding touches the amplitude alone; the time was worked out from the unrounded height.
    return finish(event, type, 0, time, roundedHalfAway(height), spectrometer, relative);
}

} // namespace

// Divides the amplitude by the signal-to-noise ratio and rounds: 7 over 2 gives 4, and -7 over 2
// gives -4. A ratio below 1 yields 0, which also keeps zero out of the division.
int64_t processedDelta(int64_t amplitude, int64_t signalToNoise) {
    if (signalToNoise < 1) return 0;
    // A quotient by 2 or more lies well inside 64 bits; by 1 it is the amplitude.
    if (signalToNoise == 1) return amplitude;
    return roundedHalfAway(double(amplitude) / double(signalToNoise));
}

// An event that is not full gets just the five entries set before the test, so the channel readers
// return empty results for it. The waveform argument is likewise recorded for full events alone,
// as its raw number.
ProcessedEvent processedEvent(const Shardmill::TavoProcessedEventContent& content,
                              WaveformType processedTofWaveform) {
    ProcessedEvent::Parameters p;
    p[P::category] = V::integer(content.category);
    p[P::isFullEvent] = V::boolean(content.fullEvent);
    p[P::eventNumber] = V::integer(content.eventNumber);
    p[P::lowResTimeStamp] = V::integer(content.lowResTimeStamp);
    p[P::reconstructedTimeStamp] = V::integer(content.reconstructedTimeStamp);
    if (content.fullEvent) {
        p[P::isQIClipped] = V::boolean(content.isQIClipped);
        p[P::qiMean] = V::integer(content.qiMean);
        p[P::qiS2N] = V::integer(content.qiS2N);
        p[P::qiImpactIndex] = V::integer(content.qiImpactIndex);
        p[P::qiImpactTime] = V::real(content.qiImpactTime);
        p[P::qiMaximumAmplitude] = V::integer(content.qiMaximumAmplitude);
        p[P::qiMaximumAmplitudeIndex] = V::integer(content.qiMaximumAmplitudeIndex);
        p[P::qiMaximumAmplitudeTime] = V::real(content.qiMaximumAmplitudeTime);
        // The delta is not copied from the content but derived from the maximum and the ratio; QT
        // and QV below do the same.
        p[P::qiDelta] = V::integer(processedDelta(content.qiMaximumAmplitude, content.qiS2N));

        p[P::isQTClipped] = V::boolean(content.isQTClipped);
        p[P::qtMean] = V::integer(content.qtMean);
        p[P::qtS2N] = V::integer(content.qtS2N);
        p[P::qtImpactIndex] = V::integer(content.qtImpactIndex);
        p[P::qtImpactTime] = V::real(content.qtImpactTime);
        p[P::qtMaximumAmplitude] = V::integer(content.qtMaximumAmplitude);
        p[P::qtMaximumAmplitudeIndex] = V::integer(content.qtMaximumAmplitudeIndex);
        p[P::qtMaximumAmplitudeTime] = V::real(content.qtMaximumAmplitudeTime);
        p[P::qtDelta] = V::integer(processedDelta(content.qtMaximumAmplitude, content.qtS2N));

        p[P::isQVClipped] = V::boolean(content.isQVClipped);
        p[P::qvMean] = V::integer(content.qvMean);
        p[P::qvS2N] = V::integer(content.qvS2N);
        p[P::qvMaximumAmplitude] = V::integer(content.qvMaximumAmplitude);
        p[P::qvMaximumAmplitudeIndex] = V::integer(content.qvMaximumAmplitudeIndex);
        p[P::qvMaximumAmplitudeTime] = V::real(content.qvMaximumAmplitudeTime);
        p[P::qvDelta] = V::integer(processedDelta(content.qvMaximumAmplitude, content.qvS2N));

        const int64_t m = content.tofMean, a1 = content.tofPeak1Amplitude;
        // The peaks' amplitudes include the mean; a sum past 64 bits is left out.
        const auto withMean = [&](P key, int64_t height) {
            int64_t sum = 0;
            if (!__builtin_add_overflow(m, height, &sum)) p[key] = V::integer(sum);
        };
        p[P::isTofClipped] = V::boolean(content.isTofClipped);
        p[P::tofMean] = V::integer(m);
        p[P::tofS2N] = V::integer(content.tofS2N);
        p[P::peakCount] = V::integer(content.peakCount);
        // The first peak's height goes in here without the mean, unlike the amplitude stored for
        // that peak further down.
        p[P::tofDelta] = V::integer(processedDelta(a1, content.tofS2N));
        p[P::tofPeak1Index] = V::integer(content.tofPeak1Index);
        p[P::tofPeak2Index] = V::integer(content.tofPeak2Index);
        p[P::tofPeak3Index] = V::integer(content.tofPeak3Index);
        p[P::tofPeak4Index] = V::integer(content.tofPeak4Index);
        p[P::tofPeak5Index] = V::integer(content.tofPeak5Index);
        p[P::tofPeak1Time] = V::real(content.tofPeak1Time);
        p[P::tofPeak2Time] = V::real(content.tofPeak2Time);
        p[P::tofPeak3Time] = V::real(content.tofPeak3Time);
        p[P::tofPeak4Time] = V::real(content.tofPeak4Time);
        p[P::tofPeak5Time] = V::real(content.tofPeak5Time);
        withMean(P::tofPeak1Amplitude, a1);
        const std::pair<P, int64_t> relative[] = {
            {P::tofPeak2Amplitude, content.tofPeak2RelativeAmplitude},
            {P::tofPeak3Amplitude, content.tofPeak3RelativeAmplitude},
            {P::tofPeak4Amplitude, content.tofPeak4RelativeAmplitude},
            {P::tofPeak5Amplitude, content.tofPeak5RelativeAmplitude},
        };
        // Peaks 2 to 5 arrive as divisors of the first peak's height. With a mean of 5, a first
        // height of 100 and a ratio of 3, integer division gives 33 and the stored amplitude is
        // 38. A ratio below 1 stores a plain 0 without the mean, and never reaches the division.
        for (const auto& [key, r] : relative) {
            if (r < 1)
                p[key] = V::integer(0);
            else
                withMean(key, a1 / r);
        }
        p[P::processedTofWaveform] = V::integer(Support::rawValue(processedTofWaveform));
    }
    return ProcessedEvent(content.id, content.instrumentTime, content.eventNumber, std::nullopt, std::move(p));
}

// Prints the first kind that is set, in the order integer, real, boolean, and a question mark for
// a value that holds none of them.
std::string description(const ProcessedEventValue& value) {
    if (value.integerValue) return std::to_string(*value.integerValue);
    if (value.doubleValue) return NumericalMethods::doubleDescription(*value.doubleValue);
    if (value.boolValue) return *value.boolValue ? "true" : "false";
    return "?";
}

std::string description(const ProcessedEvent& event) {
    std::string text = fmt::format("event number {}  time: {}", event.eventNumber(),
                                   NumericalMethods::doubleDescription(event.instrumentTime()));
    std::vector<std::pair<int64_t, P>> keys;
    for (const auto& [key, value] : event.parameters()) keys.emplace_back(Support::rawValue(key), key);
    // Sorting by raw value makes the order of the lines independent of the order in which the map
    // is walked.
    std::sort(keys.begin(), keys.end());
    for (const auto& [raw, key] : keys)
        text += fmt::format("\n  {}: {}", Support::text(key), description(event.parameters().at(key)));
    return text;
}

// Tells the channel from the parameter's place in the enum table, so a parameter added to a group
// shifts the limits below. They are running totals: 8, 8 + 15 = 23, 23 + 15 = 38, 38 + 10 = 48 and
// 48 + 24 = 72. TOF parameters report mid gain, whichever waveform was processed.
WaveformType waveformType(ProcessedEventParameter parameter) {
    // The parameters are declared by group: 8 of the header, 15 of QI, 15 of
    // QT, 10 of QV, 24 of the TOF channel, then processedTofWaveform.
    const auto& entries = Support::EnumTable<P>::entries;
    // The search has no end test and relies on the parameter having an entry in the table.
    size_t position = 0;
    while (entries[position].value != parameter) ++position;
    if (position < 8) return WaveformType::undefined;
    if (position < 23) return WaveformType::ionGridWaveform;
    if (position < 38) return WaveformType::targetWaveform;
    if (position < 48) return WaveformType::velocityGridWaveform;
    if (position < 72) return WaveformType::midGainWaveform;
    return WaveformType::undefined;
}

// This lookup and the four after it return a key, not a value, and are empty for a type without a
// row. High and low gain give the same key as mid gain.
std::optional<ProcessedEventParameter> meanParameter(WaveformType type) {
    const Channel* c = channel(type);
    return c ? std::optional(c->mean) : std::nullopt;
}
std::optional<ProcessedEventParameter> deltaParameter(WaveformType type) {
    const Channel* c = channel(type);
    return c ? std::optional(c->delta) : std::nullopt;
}
std::optional<ProcessedEventParameter> s2nParameter(WaveformType type) {
    const Channel* c = channel(type);
    return c ? std::optional(c->s2n) : std::nullopt;
}
std::optional<ProcessedEventParameter> varianceParameter(WaveformType type) {
    const Channel* c = channel(type);
    return c ? std::optional(c->variance) : std::nullopt;
}
std::optional<ProcessedEventParameter> clippedParameter(WaveformType type) {
    const Channel* c = channel(type);
    return c ? std::optional(c->clipped) : std::nullopt;
}

// Translates a catalog key by a linear search through fixed pairs. The time-like keys for impact,
// maximum and TOF peaks lead to index parameters, while those for 10 and 90 percent lead to time
// parameters.
ProcessedEventParameter processedEventParameter(Shardmill::TavoProcessedEventParameter catalogKey) {
    using K = Shardmill::TavoProcessedEventParameter;
    static const std::pair<K, P> keys[] = {
        {K::category, P::category}, {K::eventid, P::eventNumber}, {K::eventtime, P::eventTime},
        {K::lspost, P::lspost}, {K::lspre, P::lspre},
        {K::qiamax, P::qiMaximumAmplitude}, {K::qianinety, P::qi90PercentAmplitude},
        {K::qiaten, P::qi10PercentAmplitude}, {K::qiclip, P::isQIClipped}, {K::qidelta, P::qiDelta},
        {K::qimean, P::qiMean}, {K::qivar, P::qiVariance}, {K::qisnr2, P::qisnr2},
        {K::qitimpact, P::qiImpactIndex}, {K::qitmax, P::qiMaximumAmplitudeIndex},
        {K::qitninety, P::qiTimeAt90PercentAmplitude}, {K::qitten, P::qiTimeAt10PercentAmplitude},
        {K::qtamax, P::qtMaximumAmplitude}, {K::qtaninety, P::qt90PercentAmplitude},
        {K::qtaten, P::qt10PercentAmplitude}, {K::qtclip, P::isQTClipped}, {K::qtdelta, P::qtDelta},
        {K::qtmean, P::qtMean}, {K::qtvar, P::qtVariance}, {K::qtsnr2, P::qtsnr2},
        {K::qttimpact, P::qtImpactIndex}, {K::qttmax, P::qtMaximumAmplitudeIndex},
        {K::qttninety, P::qtTimeAt90PercentAmplitude}, {K::qttten, P::qtTimeAt10PercentAmplitude},
        {K::qvamax, P::qvMaximumAmplitude}, {K::qvclip, P::isQVClipped}, {K::qvdelta, P::qvDelta},
        {K::qvmean, P::qvMean}, {K::qvvar, P::qvVariance}, {K::qvsnr2, P::qvsnr2},
        {K::qvtmax, P::qvMaximumAmplitudeIndex}, {K::rawData, P::rawData},
        {K::tofapeak1, P::tofPeak1Amplitude}, {K::tofapeak2, P::tofPeak2Amplitude},
        {K::tofapeak3, P::tofPeak3Amplitude}, {K::tofclip, P::isTofClipped}, {K::tofdelta, P::tofDelta},
        {K::tofmean, P::tofMean}, {K::tofvar, P::tofVariance}, {K::tofpeakcount, P::peakCount},
        {K::tofpost, P::tofpost}, {K::tofpre, P::tofpre}, {K::tofsnr2, P::tofsnr2},
        {K::toftpeak1, P::tofPeak1Index}, {K::toftpeak2, P::tofPeak2Index}, {K::toftpeak3, P::tofPeak3Index},
    };
    // Adding or removing a pair has to go with a change of this number, or the build stops.
    static_assert(std::size(keys) == 51);
    for (const auto& [key, parameter] : keys)
        if (key == catalogKey) return parameter;
    // A key without a pair would come back as category too, so that result alone does not tell a
    // match from a miss.
    return P::category;
}

// A type without a row gives an empty key, which integer() passes on as an empty result, so
// neither this reader nor the next three need a test of their own.
std::optional<int64_t> mean(const ProcessedEvent& event, WaveformType type) {
    return integer(event, meanParameter(type));
}
std::optional<int64_t> delta(const ProcessedEvent& event, WaveformType type) {
    return integer(event, deltaParameter(type));
}
std::optional<int64_t> s2n(const ProcessedEvent& event, WaveformType type) {
    return integer(event, s2nParameter(type));
}
std::optional<int64_t> variance(const ProcessedEvent& event, WaveformType type) {
    return integer(event, varianceParameter(type));
}
std::optional<int64_t> scaledVariance(const ProcessedEvent& event, WaveformType type) {
    const auto v = variance(event, type);
    if (!v) return std::nullopt;
    return Events::hundredthsRounded(*v);
}
// Three answers are possible: clipped, not clipped, and empty when the event does not say.
std::optional<bool> isClipped(const ProcessedEvent& event, WaveformType type) {
    const V* value = entry(event, clippedParameter(type));
    return value ? value->boolValue : std::nullopt;
}

// Index and time must be present although neither is returned, which matches what maximumSample
// asks for. TOF types get nothing, as chargeChannel refuses them.
std::optional<int64_t> maximumAmplitude(const ProcessedEvent& event, WaveformType type) {
    const Channel* c = chargeChannel(type);
    if (!c || !entry(event, c->maximumIndex) || !entry(event, c->maximumTime)) return std::nullopt;
    return integer(event, c->maximumAmplitude);
}

std::optional<int64_t> snr2(const ProcessedEvent& event, std::optional<WaveformType> type) {
    if (!type) return std::nullopt;
    const auto a = maximumAmplitude(event, *type);
    const auto m = mean(event, *type);
    const auto v = variance(event, *type);
    // A variance below 1 ends here, which keeps zero out of the division. TOF types end here as
    // well, since they have no maximum amplitude.
    if (!a || !m || !v || *v < 1) return std::nullopt;
    int64_t difference = 0, square = 0, result = 0;
    // The division truncates before the factor of 100 is applied: a square of 400 over a variance
    // of 50 gives 8, then 800. A step that would pass 64 bits leaves the result empty instead of
    // wrapping round.
    if (__builtin_sub_overflow(*a, *m, &difference) || __builtin_mul_overflow(difference, difference, &square) ||
        __builtin_mul_overflow(square / *v, int64_t(100), &result))
        return std::nullopt;
    return result;
}

// A result of 0 counts as having none. It arises when the square is smaller than the variance: 9
// over 10 truncates to 0.
bool hasSnr2(const ProcessedEvent& event, std::optional<WaveformType> type) {
    const auto value = snr2(event, type);
    return value && *value > 0;
}

bool hasProcessedData(const ProcessedEvent& event, WaveformType type) { return event.hasValues(type); }

std::optional<std::vector<ProcessedEventValue>> tofPeakValues(const ProcessedEvent& event, int peak,
                                                              WaveformType type) {
    return event.peakValues(peak, type);
}

// Covers QV, QT and QI. The mean is looked up in finish() for an absolute sample, so a relative
// one can be had from an event that lacks it.
std::optional<Sample> maximumSample(const ProcessedEvent& event, WaveformType type,
                                    const Instruments::Spectrometer* spectrometer, bool relative) {
    const Channel* c = chargeChannel(type);
    if (!c) return std::nullopt;
    const V* index = entry(event, c->maximumIndex);
    const V* time = entry(event, c->maximumTime);
    const V* amplitude = entry(event, c->maximumAmplitude);
    if (!index || !time || !amplitude) return std::nullopt;
    return finish(event, type, index->integerValue, time->doubleValue, amplitude->integerValue, spectrometer,
                  relative);
}

std::optional<Sample> impactSample(const ProcessedEvent& event, WaveformType type,
                                   const Instruments::Spectrometer* spectrometer, bool relative) {
    const Channel* c = chargeChannel(type);
    if (!c || !c->impactIndex) return std::nullopt;
    const V* index = entry(event, c->impactIndex);
    const V* time = entry(event, c->impactTime);
    if (!index || !time || !entry(event, c->mean)) return std::nullopt;
    // The impact has height 0, so an absolute sample lies exactly at the mean.
    return finish(event, type, index->integerValue, time->doubleValue, int64_t(0), spectrometer, relative);
}

std::optional<Sample> sampleAt10Percent(const ProcessedEvent& event, WaveformType type,
                                        const Instruments::Spectrometer* spectrometer, bool relative) {
    // A fraction below 0.5 makes fractionSample read the ten percent keys; the 0.9 of the next
    // function selects the ninety percent ones.
    return fractionSample(event, type, 0.1, spectrometer, relative);
}

std::optional<Sample> sampleAt90Percent(const ProcessedEvent& event, WaveformType type,
                                        const Instruments::Spectrometer* spectrometer, bool relative) {
    return fractionSample(event, type, 0.9, spectrometer, relative);
}

std::optional<Sample> tofPeakSample(const ProcessedEvent& event, int64_t peak, WaveformType type) {
    return event.peakSample(peak, type);
}

// The time between the 10 and 90 percent points. Both samples are absolute, so an event without
// the channel's mean has no rise time. With the impact at 10 and a maximum of 100 at 20, the
// interpolated points lie at 11 and 19, which gives 8. The spectrometer affects the physical
// amplitudes and not these times.
std::optional<double> riseTime(const ProcessedEvent& event, WaveformType type,
                               const Instruments::Spectrometer* spectrometer) {
    const auto ten = sampleAt10Percent(event, type, spectrometer, false);
    const auto ninety = sampleAt90Percent(event, type, spectrometer, false);
    if (!ten || !ninety) return std::nullopt;
    return ninety->time - ten->time;
}

} // namespace PacketHandler
