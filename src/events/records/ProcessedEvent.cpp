/*
 * Answers per-channel questions about one event from a flat map of numbered parameters. A waveform
 * type is first turned into a group of parameter keys by group() or chargeGroup(), and those keys
 * are then looked up in the map. List queries pass through complete(), which gives a list only
 * when every key is present, so that callers can read index, time and amplitude by position. The
 * sample queries hand such a list query to sample(), which adds the channel's mean and the
 * physical amplitude. The key tables are constant and the queries keep no state between calls, so
 * they may be called in any order.
 */
#include "events/records/ProcessedEvent.hpp"

#include <cmath>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "events/SpectrumFields.hpp"

namespace Events {

namespace {

using P = ProcessedEventParameter;
using Keys = std::vector<P>;
using Waveforms::WaveformType;

// The parameters of one channel group; empty lists where the group has none.
struct Group {
    // Single keys, each looked up alone; unlike the lists below, they are filled in for every
    // group.
    P mean, delta, s2n, clipped, variance;
    // The order inside a list matters, because readers use fixed positions: maximum and impact
    // hold index, time, amplitude, while ten and ninety hold only time, amplitude.
    Keys maximum, impact, ten, ninety;
};

const Group tofGroup{P::tofMean, P::tofDelta, P::tofS2N, P::isTofClipped, P::tofVariance, {}, {}, {}, {}};
// This channel has a maximum but no impact or stored points; the empty impact list is what makes
// pointValues() give nothing for it.
const Group qvGroup{P::qvMean,
                    P::qvDelta,
                    P::qvS2N,
                    P::isQVClipped,
                    P::qvVariance,
                    {P::qvMaximumAmplitudeIndex, P::qvMaximumAmplitudeTime, P::qvMaximumAmplitude},
                    {},
                    {},
                    {}};
// The third impact key is the channel's mean, as the enumeration has no impact amplitude. An event
// without qtMean therefore has no impact list, and no points placed on the line either.
const Group qtGroup{P::qtMean,
                    P::qtDelta,
                    P::qtS2N,
                    P::isQTClipped,
                    P::qtVariance,
                    {P::qtMaximumAmplitudeIndex, P::qtMaximumAmplitudeTime, P::qtMaximumAmplitude},
                    {P::qtImpactIndex, P::qtImpactTime, P::qtMean},
                    {P::qtTimeAt10PercentAmplitude, P::qt10PercentAmplitude},
                    {P::qtTimeAt90PercentAmplitude, P::qt90PercentAmplitude}};
// Laid out like qtGroup, with qiMean completing the impact list in the same way.
const Group qiGroup{P::qiMean,
                    P::qiDelta,
                    P::qiS2N,
                    P::isQIClipped,
                    P::qiVariance,
                    {P::qiMaximumAmplitudeIndex, P::qiMaximumAmplitudeTime, P::qiMaximumAmplitude},
                    {P::qiImpactIndex, P::qiImpactTime, P::qiMean},
                    {P::qiTimeAt10PercentAmplitude, P::qi10PercentAmplitude},
                    {P::qiTimeAt90PercentAmplitude, P::qi90PercentAmplitude}};

// Row n - 1 holds peak n. The keys are listed one by one because their raw values are not
// contiguous: the five index parameters are 44, 45, 46, 51 and 52.
const Keys peakKeys[5] = {
    {P::tofPeak1Index, P::tofPeak1Time, P::tofPeak1Amplitude},
    {P::tofPeak2Index, P::tofPeak2Time, P::tofPeak2Amplitude},
    {P::tofPeak3Index, P::tofPeak3Time, P::tofPeak3Amplitude},
    {P::tofPeak4Index, P::tofPeak4Time, P::tofPeak4Amplitude},
    {P::tofPeak5Index, P::tofPeak5Time, P::tofPeak5Amplitude},
};

// The three gain channels of the time-of-flight signal.
bool isTofType(WaveformType type) {
    return type == WaveformType::highGainWaveform || type == WaveformType::midGainWaveform ||
           type == WaveformType::lowGainWaveform;
}

// Gives a pointer to one of the constant tables above, so nothing is owned or freed. It is null
// for a type without a group, which callers must test before they use it.
const Group* group(WaveformType type) {
    if (isTofType(type)) return &tofGroup;
    switch (type) {
    case WaveformType::velocityGridWaveform:
        return &qvGroup;
    case WaveformType::targetWaveform:
        return &qtGroup;
    case WaveformType::ionGridWaveform:
        return &qiGroup;
    default:
        return nullptr;
    }
}

// The charge channels only (qt, qi carry impact and stored points).
const Group* chargeGroup(WaveformType type) { return isTofType(type) ? nullptr : group(type); }

// llround takes halves away from zero whatever the rounding mode: 12.5 gives 13 and -12.5 gives
// -13. The argument here is a tenth or nine tenths of a 64-bit amplitude, so the result fits.
int64_t roundedHalfAway(double value) { return static_cast<int64_t>(std::llround(value)); }

} // namespace

// The event number is taken as given and is not compared with the eventNumber parameter that the
// map may also hold.
ProcessedEvent::ProcessedEvent(Support::UUID id, double instrumentTime, int64_t eventNumber,
                               std::optional<Support::UUID> eventID, Parameters parameters)
    : id_(id), parameters_(std::move(parameters)), instrumentTime_(instrumentTime), eventNumber_(eventNumber),
      eventID_(eventID) {}

std::optional<ProcessedEventValue> ProcessedEvent::value(ProcessedEventParameter parameter) const {
    const auto found = parameters_.find(parameter);
    if (found == parameters_.end()) return std::nullopt;
    return found->second;
}

// Missing parameters are skipped without a gap, so positions can shift: asked for index, time and
// amplitude with the time missing, it gives two values with the amplitude at position 1. Code that
// reads by position goes through complete().
ProcessedEvent::Values ProcessedEvent::values(const std::vector<ProcessedEventParameter>& parameters) const {
    Values result;
    result.reserve(parameters.size());
    for (const auto parameter : parameters)
        if (const auto found = parameters_.find(parameter); found != parameters_.end()) result.push_back(found->second);
    return result;
}

// Checks presence only, not kind: a value of the wrong kind stays in the list, and callers find
// out when they read its integerValue or doubleValue.
std::optional<ProcessedEvent::Values> ProcessedEvent::complete(const std::vector<ProcessedEventParameter>& keys) const {
    // Without this test an empty key list would pass the size comparison as 0 == 0, and callers
    // would index into an empty list.
    if (keys.empty()) return std::nullopt;
    auto result = values(keys);
    if (result.size() != keys.size()) return std::nullopt;
    return result;
}

std::optional<int64_t> ProcessedEvent::integerValue(ProcessedEventParameter parameter) const {
    const auto found = parameters_.find(parameter);
    if (found == parameters_.end()) return std::nullopt;
    return found->second.integerValue;
}

std::optional<int64_t> ProcessedEvent::category() const { return integerValue(P::category); }

// Keeps three answers apart: true, false, and nothing when the flag is missing or is not a
// boolean.
std::optional<bool> ProcessedEvent::isFullEvent() const {
    const auto found = value(P::isFullEvent);
    return found ? found->boolValue : std::nullopt;
}

std::optional<int64_t> ProcessedEvent::peakCount() const { return integerValue(P::peakCount); }

WaveformType ProcessedEvent::processedTofWaveform() const {
    const auto raw = integerValue(P::processedTofWaveform);
    if (!raw) return WaveformType::undefined;
    // A number that names no waveform type ends up as undefined, the same as a missing parameter.
    return Support::fromRaw<WaveformType>(*raw).value_or(WaveformType::undefined);
}

// Lenient when the event does not say clearly which gain it describes. With the mid gain named,
// the mid gain gives true and the high gain false; with the parameter missing, unknown or naming
// another kind of channel, all three gains give true and share the same values.
bool ProcessedEvent::hasValues(WaveformType type) const {
    if (!isTofType(type)) return true;
    const auto raw = integerValue(P::processedTofWaveform);
    if (!raw) return true;
    const auto processed = Support::fromRaw<WaveformType>(*raw);
    if (!processed || !isTofType(*processed)) return true;
    return type == *processed;
}

// Two gates come before the lookup: the type must have a group, and a time-of-flight gain must be
// the one the event describes, or one gain would report another's statistics. delta(),
// signalToNoise() and isClipped() use the same gates.
std::optional<int64_t> ProcessedEvent::mean(WaveformType type) const {
    const auto* g = group(type);
    if (!g || !hasValues(type)) return std::nullopt;
    return integerValue(g->mean);
}

std::optional<int64_t> ProcessedEvent::delta(WaveformType type) const {
    const auto* g = group(type);
    if (!g || !hasValues(type)) return std::nullopt;
    return integerValue(g->delta);
}

std::optional<int64_t> ProcessedEvent::signalToNoise(WaveformType type) const {
    const auto* g = group(type);
    if (!g || !hasValues(type)) return std::nullopt;
    return integerValue(g->s2n);
}

std::optional<bool> ProcessedEvent::isClipped(WaveformType type) const {
    const auto* g = group(type);
    if (!g || !hasValues(type)) return std::nullopt;
    const auto found = value(g->clipped);
    return found ? found->boolValue : std::nullopt;
}

// Tests the group only, not hasValues(): when the event describes the mid gain, the high gain
// still gets tofVariance here although its mean() is nothing. The result is in hundredths, the
// form snr2() works with.
std::optional<int64_t> ProcessedEvent::rawVariance(WaveformType type) const {
    const auto* g = group(type);
    if (!g) return std::nullopt;
    return integerValue(g->variance);
}

std::optional<int64_t> ProcessedEvent::variance(WaveformType type) const {
    const auto raw = rawVariance(type);
    if (!raw) return std::nullopt;
    return hundredthsRounded(*raw);
}

std::optional<ProcessedEvent::Values> ProcessedEvent::maximumAmplitudeValues(WaveformType type) const {
    const auto* g = chargeGroup(type);
    return g ? complete(g->maximum) : std::nullopt;
}

std::optional<int64_t> ProcessedEvent::maximumAmplitude(WaveformType type) const {
    const auto list = maximumAmplitudeValues(type);
    // Position 2 exists because complete() has found all three keys of the group.
    return list ? (*list)[2].integerValue : std::nullopt;
}

std::optional<ProcessedEvent::Values> ProcessedEvent::impactValues(WaveformType type) const {
    const auto* g = chargeGroup(type);
    return g ? complete(g->impact) : std::nullopt;
}

// Prefers the point the instrument stored; only when its time or amplitude is missing does it
// place one on the straight line from impact to maximum. Both ways give a list of index, time,
// amplitude.
std::optional<ProcessedEvent::Values> ProcessedEvent::pointValues(WaveformType type, double fraction) const {
    const auto* g = chargeGroup(type);
    if (!g || g->impact.empty()) return std::nullopt;
    // Callers pass 0.1 or 0.9, so 0.5 merely separates the two stored lists.
    const auto& stored = fraction < 0.5 ? g->ten : g->ninety;
    // Stored points have no index parameter, so a 0 fills position 0 and keeps time and amplitude
    // where sample() reads them.
    if (const auto point = complete(stored)) return Values{ProcessedEventValue::integer(0), (*point)[0], (*point)[1]};
    const auto maximum = complete(g->maximum);
    if (!maximum || !(*maximum)[2].integerValue || !(*maximum)[1].doubleValue) return std::nullopt;
    // The whole impact list must be present, although only its time is used.
    const auto impact = complete(g->impact);
    if (!impact || !(*impact)[1].doubleValue) return std::nullopt;
    const double amplitude = double(*(*maximum)[2].integerValue);
    const double tMax = *(*maximum)[1].doubleValue;
    const double t0 = *(*impact)[1].doubleValue;
    // With amplitude 200, impact at 10 and maximum at 30 the slope is 10. The 10 % point has a =
    // 20 and t = (20 + 100) / 10 = 12, the 90 % point a = 180 and t = 28.
    const double slope = amplitude / (tMax - t0);
    const double a = fraction * amplitude;
    // An amplitude of 0 makes this 0 / 0, and equal times make the slope infinite or NaN; either
    // way t is not finite and is caught below.
    const double t = (a + t0 * slope) / slope;
    // A flat pulse (A = 0) or one whose maximum is at the impact has no edge.
    if (!std::isfinite(t)) return std::nullopt;
    return Values{ProcessedEventValue::integer(0), ProcessedEventValue::real(t),
                  ProcessedEventValue::integer(roundedHalfAway(a))};
}

std::optional<ProcessedEvent::Values> ProcessedEvent::tenPercentValues(WaveformType type) const {
    return pointValues(type, 0.1);
}

std::optional<ProcessedEvent::Values> ProcessedEvent::ninetyPercentValues(WaveformType type) const {
    return pointValues(type, 0.9);
}

std::optional<ProcessedEvent::Values> ProcessedEvent::peakValues(int peak, WaveformType type) const {
    // The range test must come before the table access below, which has five rows. hasValues()
    // also refuses the mid gain when the event describes another gain.
    if (peak < 1 || peak > 5 || type != WaveformType::midGainWaveform || !hasValues(type)) return std::nullopt;
    return complete(peakKeys[peak - 1]);
}

// Works entirely in integers, and each step that could leave 64 bits is checked.
std::optional<int64_t> ProcessedEvent::snr2(WaveformType type) const {
    if (!chargeGroup(type)) return std::nullopt;
    const auto amplitude = maximumAmplitude(type);
    const auto m = mean(type);
    const auto v = rawVariance(type);
    if (!amplitude || !m || !v || *v == 0) return std::nullopt;
    int64_t difference = 0, square = 0, result = 0;
    if (__builtin_sub_overflow(*amplitude, *m, &difference)) return std::nullopt;
    if (__builtin_mul_overflow(difference, difference, &square)) return std::nullopt;
    // The division comes first and drops its remainder: maximum 110, mean 10 and raw variance 3000
    // give 10000 / 3000 = 3, hence 300 and not 333. The square is not negative, so dividing by -1
    // cannot overflow.
    if (__builtin_mul_overflow(square / *v, int64_t(100), &result)) return std::nullopt;
    return result;
}

// With a positive raw variance this is true once (maximum - mean)² reaches it; a smaller square
// divides to 0. A missing or overflowing ratio counts as no signal.
bool ProcessedEvent::hasSignal(WaveformType type) const {
    const auto value = snr2(type);
    return value && *value > 0;
}

std::optional<ProcessedEvent::Sample> ProcessedEvent::sample(std::optional<WaveformType> type,
                                                             const Instruments::Spectrometer* spectrometer,
                                                             bool relative, const ValuesFunction& values) const {
    if (!type) return std::nullopt;
    const auto list = values(*this, *type);
    // The list function comes from the caller and may give a list of any length, so the size is
    // tested before positions 1 and 2 are read.
    if (!list || list->size() < 3) return std::nullopt;
    auto amplitude = (*list)[2].integerValue;
    if (!amplitude) return std::nullopt;
    if (!relative) {
        const auto m = mean(*type);
        // The sum is written back into the local copy, so 200 with a mean of 15 becomes 215. After
        // an overflow the copy holds a wrapped number, which is why the function returns at once.
        if (!m || __builtin_add_overflow(*amplitude, *m, &*amplitude)) return std::nullopt;
    }
    const auto time = (*list)[1].doubleValue;
    if (!time) return std::nullopt;
    // A missing index becomes 0, whereas a missing time or amplitude gives no sample at all.
    Sample point{(*list)[0].integerValue.value_or(0), *time, *amplitude, std::nullopt};
    // A null spectrometer is allowed and leaves the physical amplitude empty. The conversion uses
    // the amplitude after the mean was added, so `relative` affects both amplitudes.
    if (spectrometer)
        if (const auto factor = spectrometer->auxiliaryConversion(*type))
            point.physicalAmplitude = float(*amplitude) / *factor;
    return point;
}

std::optional<ProcessedEvent::Sample>
ProcessedEvent::impactSample(WaveformType type, const Instruments::Spectrometer* spectrometer, bool relative) const {
    // A pointer to a member function fits ValuesFunction because std::function calls it on the
    // event passed as first argument.
    return sample(type, spectrometer, relative, &ProcessedEvent::impactValues);
}

std::optional<ProcessedEvent::Sample>
ProcessedEvent::maximumAmplitudeSample(WaveformType type, const Instruments::Spectrometer* spectrometer,
                                       bool relative) const {
    return sample(type, spectrometer, relative, &ProcessedEvent::maximumAmplitudeValues);
}

std::optional<ProcessedEvent::Sample> ProcessedEvent::tenPercentSample(WaveformType type,
                                                                       const Instruments::Spectrometer* spectrometer,
                                                                       bool relative) const {
    return sample(type, spectrometer, relative, &ProcessedEvent::tenPercentValues);
}

std::optional<ProcessedEvent::Sample> ProcessedEvent::ninetyPercentSample(WaveformType type,
                                                                          const Instruments::Spectrometer* spectrometer,
                                                                          bool relative) const {
    return sample(type, spectrometer, relative, &ProcessedEvent::ninetyPercentValues);
}

// Each point is found separately, so one may be stored and the other placed on the line. With
// points at 12 and 28 the result is 16. A channel without a mean has no rise time, because both
// samples ask for the mean to be added.
std::optional<double> ProcessedEvent::riseTime(WaveformType type) const {
    const auto ten = tenPercentSample(type, nullptr, false);
    if (!ten) return std::nullopt;
    const auto ninety = ninetyPercentSample(type, nullptr, false);
    if (!ninety) return std::nullopt;
    return ninety->time - ten->time;
}

std::optional<ProcessedEvent::Sample> ProcessedEvent::peakSample(int64_t peak, WaveformType type) const {
    const auto count = peakCount();
    // The limits are tested on the 64-bit number, before it is narrowed to int below. With a
    // peakCount of 3, peak 4 gives nothing even if its parameters are stored.
    if (!count || peak < 1 || peak > 5 || peak > *count) return std::nullopt;
    const auto list = peakValues(int(peak), type);
    if (!list) return std::nullopt;
    const auto time = (*list)[1].doubleValue;
    const auto amplitude = (*list)[2].integerValue;
    if (!time || !amplitude) return std::nullopt;
    return Sample{(*list)[0].integerValue.value_or(0), *time, *amplitude, std::nullopt};
}

// Stops at the first match, so later spectra with the same number keep their ids. An id already
// there is replaced, and without a match nothing changes.
void ProcessedEvent::linkSpectrum(const std::vector<std::shared_ptr<SpectrumFields>>& spectra) const {
    for (const auto& spectrum : spectra) {
        // Null entries in the list are allowed and skipped; the pointer test must come first.
        if (!spectrum || spectrum->nr().read() != eventNumber_) continue;
        spectrum->processedEventUUID().modify([this](std::optional<Support::UUID>& uuid) { uuid = id_; });
        return;
    }
}

// The key names are the stored format and must stay the same as those in decode().
void ProcessedEvent::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("id", id_);
    c.encode("parameters", parameters_);
    c.encode("instrumentTime", instrumentTime_);
    c.encode("eventNumber", eventNumber_);
    c.encodeOrNil("eventID", eventID_);
}

ProcessedEvent ProcessedEvent::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    // In the initialiser's order: with two faults, the earlier key's is the one reported.
    auto id = c.decode<Support::UUID>("id");
    const auto instrumentTime = c.decode<double>("instrumentTime");
    const auto eventNumber = c.decode<int64_t>("eventNumber");
    // The one key that may be without a value, the counterpart of encodeOrNil() above.
    const auto eventID = c.decodeIfPresent<Support::UUID>("eventID");
    auto parameters = c.decode<Parameters>("parameters");
    return ProcessedEvent(id, instrumentTime, eventNumber, eventID, std::move(parameters));
}

// Division truncates toward zero and the remainder takes the sign of the dividend, hence the two
// mirrored tests: 250 gives 2 remainder 50 and becomes 3, -250 gives -2 remainder -50 and becomes
// -3, and 249 stays 2. The quotient is far from the 64-bit limits, so adding or subtracting 1
// cannot overflow.
int64_t hundredthsRounded(int64_t hundredths) {
    const int64_t quotient = hundredths / 100, remainder = hundredths % 100;
    if (remainder >= 50) return quotient + 1;
    if (remainder <= -50) return quotient - 1;
    return quotient;
}

} // namespace Events
