#pragma once
// The instrument's own processed form of one dust-impact event: its numbered
// parameters (statistics of the charge channels and of the time-of-flight
// channel, characteristic points, peaks, time stamps, flags) with the event's
// instrument time and number. Kept by the packet store beside the event's
// spectrum; the queries answer per channel, selected by waveform type:
// the three time-of-flight gains share the `tof` group (the event describes
// only the one named by processedTofWaveform), velocityGridWaveform is `qv`,
// targetWaveform `qt`, ionGridWaveform `qi`, and every other type answers
// nothing. No query throws or changes the event; a missing parameter, a value
// of another kind or an incomplete key list gives nothing, and so does
// integer arithmetic that would overflow 64 bits.
//
// Keyed form: "id", "parameters" (one flat list alternating a parameter's raw
// value and its keyed value), "instrumentTime", "eventNumber", "eventID" (null
// when absent). An odd-length list or an unknown raw value fails decoding;
// a repeated key keeps its later value.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/UUID.hpp"
#include "Waveforms/WaveformType.hpp"
#include "events/records/ProcessedEventParameter.hpp"
#include "events/records/ProcessedEventValue.hpp"

namespace Instruments {
class Spectrometer;
}

namespace Events {

class SpectrumFields;

class ProcessedEvent {
  public:
    using Parameters = std::unordered_map<ProcessedEventParameter, ProcessedEventValue>;
    using WaveformType = Waveforms::WaveformType;
    using Values = std::vector<ProcessedEventValue>;
    // A value list of an event for a waveform type (one of the list queries).
    using ValuesFunction = std::function<std::optional<Values>(const ProcessedEvent&, WaveformType)>;

    // One characteristic point of a channel.
    struct Sample {
        int64_t index = 0;
        double time = 0;
        int64_t rawAmplitude = 0;
        std::optional<float> physicalAmplitude; // raw amplitude ÷ the channel's conversion factor
    };

    ProcessedEvent(Support::UUID id, double instrumentTime, int64_t eventNumber, std::optional<Support::UUID> eventID,
                   Parameters parameters);

    const Support::UUID& id() const { return id_; }
    const Parameters& parameters() const { return parameters_; }
    double instrumentTime() const { return instrumentTime_; }
    void setInstrumentTime(double time) { instrumentTime_ = time; }
    int64_t eventNumber() const { return eventNumber_; }
    const std::optional<Support::UUID>& eventID() const { return eventID_; }
    void setEventID(std::optional<Support::UUID> id) { eventID_ = id; }

    std::optional<ProcessedEventValue> value(ProcessedEventParameter parameter) const;
    // The values of the listed parameters that are present, in list order.
    Values values(const std::vector<ProcessedEventParameter>& parameters) const;
    std::optional<int64_t> integerValue(ProcessedEventParameter parameter) const;

    std::optional<int64_t> category() const;
    std::optional<bool> isFullEvent() const;
    std::optional<int64_t> peakCount() const;
    // The time-of-flight waveform the event describes; undefined when not given.
    WaveformType processedTofWaveform() const;

    // False only for a time-of-flight type other than the processed one.
    bool hasValues(WaveformType type) const;
    std::optional<int64_t> mean(WaveformType type) const;
    std::optional<int64_t> delta(WaveformType type) const;
    std::optional<int64_t> signalToNoise(WaveformType type) const;
    std::optional<bool> isClipped(WaveformType type) const;
    std::optional<int64_t> rawVariance(WaveformType type) const;
    // The raw variance ÷ 100, rounded half away from zero.
    std::optional<int64_t> variance(WaveformType type) const;

    // Index, time and amplitude lists of the charge channels, when complete.
    std::optional<Values> maximumAmplitudeValues(WaveformType type) const;
    std::optional<int64_t> maximumAmplitude(WaveformType type) const;
    std::optional<Values> impactValues(WaveformType type) const;
    // The stored 10 % / 90 % points (qt, qi), or ones placed on the line from
    // the impact to the maximum.
    std::optional<Values> tenPercentValues(WaveformType type) const;
    std::optional<Values> ninetyPercentValues(WaveformType type) const;
    // The peaks of the mid-gain time-of-flight channel.
    std::optional<Values> peakValues(int peak, WaveformType type) const;
    std::optional<Values> peak1Values(WaveformType type) const { return peakValues(1, type); }
    std::optional<Values> peak2Values(WaveformType type) const { return peakValues(2, type); }
    std::optional<Values> peak3Values(WaveformType type) const { return peakValues(3, type); }
    std::optional<Values> peak4Values(WaveformType type) const { return peakValues(4, type); }
    std::optional<Values> peak5Values(WaveformType type) const { return peakValues(5, type); }

    // ((maximum − mean)² ÷ raw variance) × 100 of a charge channel; nothing
    // for a raw variance of 0 or when a step overflows.
    std::optional<int64_t> snr2(WaveformType type) const;
    bool hasSignal(WaveformType type) const;

    // A point from a value list: with `relative` false the channel's mean is
    // added to the amplitude (nothing without a mean, or on overflow).
    std::optional<Sample> sample(std::optional<WaveformType> type, const Instruments::Spectrometer* spectrometer,
                                 bool relative, const ValuesFunction& values) const;
    std::optional<Sample> impactSample(WaveformType type, const Instruments::Spectrometer* spectrometer,
                                       bool relative) const;
    std::optional<Sample> maximumAmplitudeSample(WaveformType type, const Instruments::Spectrometer* spectrometer,
                                                 bool relative) const;
    std::optional<Sample> tenPercentSample(WaveformType type, const Instruments::Spectrometer* spectrometer,
                                           bool relative) const;
    std::optional<Sample> ninetyPercentSample(WaveformType type, const Instruments::Spectrometer* spectrometer,
                                              bool relative) const;
    // The 90 % time minus the 10 % time (both with the mean added).
    std::optional<double> riseTime(WaveformType type) const;
    // Peak 1 to 5 of the mid-gain channel, up to peakCount; no mean added.
    std::optional<Sample> peakSample(int64_t peak, WaveformType type) const;

    // Gives the first spectrum whose number is this event's number this event's id.
    void linkSpectrum(const std::vector<std::shared_ptr<SpectrumFields>>& spectra) const;

    void encode(Support::Encoder& encoder) const;
    static ProcessedEvent decode(const Support::Decoder& decoder);

  private:
    std::optional<Values> complete(const std::vector<ProcessedEventParameter>& parameters) const;
    std::optional<Values> pointValues(WaveformType type, double fraction) const;

    Support::UUID id_;
    Parameters parameters_;
    double instrumentTime_ = 0;
    int64_t eventNumber_ = 0;
    std::optional<Support::UUID> eventID_;
};

// A stored variance in hundredths as a whole number, rounded half away from
// zero, in integers (a double quotient is off beyond 2^53).
int64_t hundredthsRounded(int64_t hundredths);

} // namespace Events
