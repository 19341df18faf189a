#pragma once
// The packet store's processed events: the event records' `ProcessedEvent`
// (its parameters, values and stored form are the records'), built here from
// the processed-event content of a Tavo science catalog, and read by the
// catalogue and waveform viewers through the readers below. The readers take
// a channel by waveform type (the three time-of-flight gains share the TOF
// parameters); each answers a missing or incomplete parameter, an integer
// step that would overflow 64 bits or a zero slope with no value.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Shardmill/processed/TavoProcessedEventContent.hpp"
#include "Shardmill/processed/TavoProcessedEventParameter.hpp"
#include "Waveforms/WaveformType.hpp"
#include "events/records/ProcessedEvent.hpp"
#include "events/records/ProcessedEventParameter.hpp"
#include "events/records/ProcessedEventValue.hpp"

namespace Instruments {
class Spectrometer;
}

namespace PacketHandler {

using ProcessedEvent = Events::ProcessedEvent;
using ProcessedEventParameter = Events::ProcessedEventParameter;
using ProcessedEventValue = Events::ProcessedEventValue;
using Waveforms::WaveformType;

// The event of one catalog entry: the five header parameters (category,
// isFullEvent, eventNumber, lowResTimeStamp, reconstructedTimeStamp) and, for
// a full event, the 46 channel parameters with the deltas and the TOF peak
// amplitudes (the TOF mean included) worked out, and `processedTofWaveform`.
ProcessedEvent processedEvent(const Shardmill::TavoProcessedEventContent& content,
                              WaveformType processedTofWaveform);
// A / S rounded half away from zero when S ≥ 1; 0 otherwise.
int64_t processedDelta(int64_t amplitude, int64_t signalToNoise);

// "event number N  time: T", then one line per parameter in ascending raw value.
std::string description(const ProcessedEvent& event);
// The integer, else the double, else "true"/"false", else "?".
std::string description(const ProcessedEventValue& value);

// The channel of a parameter (its group): undefined for the header and
// `processedTofWaveform`, midGainWaveform for the TOF parameters.
WaveformType waveformType(ProcessedEventParameter parameter);
// The channel's parameter of each column; none for a type without one.
std::optional<ProcessedEventParameter> meanParameter(WaveformType type);
std::optional<ProcessedEventParameter> deltaParameter(WaveformType type);
std::optional<ProcessedEventParameter> s2nParameter(WaveformType type);
std::optional<ProcessedEventParameter> varianceParameter(WaveformType type);
std::optional<ProcessedEventParameter> clippedParameter(WaveformType type);
// The parameter a science catalog's processed-event key stands for.
ProcessedEventParameter processedEventParameter(Shardmill::TavoProcessedEventParameter catalogKey);

std::optional<int64_t> mean(const ProcessedEvent& event, WaveformType type);
std::optional<int64_t> delta(const ProcessedEvent& event, WaveformType type);
std::optional<int64_t> s2n(const ProcessedEvent& event, WaveformType type);
std::optional<int64_t> variance(const ProcessedEvent& event, WaveformType type);
// The variance ÷ 100, rounded half away from zero.
std::optional<int64_t> scaledVariance(const ProcessedEvent& event, WaveformType type);
std::optional<bool> isClipped(const ProcessedEvent& event, WaveformType type);
// The charge channels' maximum, when the event has its index, time and amplitude.
std::optional<int64_t> maximumAmplitude(const ProcessedEvent& event, WaveformType type);
// 100 × ((A − m)² / v), integer division first; none for v < 1.
std::optional<int64_t> snr2(const ProcessedEvent& event, std::optional<WaveformType> type);
bool hasSnr2(const ProcessedEvent& event, std::optional<WaveformType> type);
// False only for a TOF gain other than the one the event names as processed.
bool hasProcessedData(const ProcessedEvent& event, WaveformType type);
// Index, time and amplitude of TOF peak 1 to 5 of the processed mid-gain channel.
std::optional<std::vector<ProcessedEventValue>> tofPeakValues(const ProcessedEvent& event, int peak,
                                                              WaveformType type);

using Sample = ProcessedEvent::Sample;
// The characteristic points of a channel. Amplitudes are heights above the
// channel mean; with `relative` false the mean is added. The physical
// amplitude is the raw one ÷ the spectrometer's conversion factor of the
// channel, when it has one.
std::optional<Sample> maximumSample(const ProcessedEvent& event, WaveformType type,
                                    const Instruments::Spectrometer* spectrometer, bool relative);
// The impact sits at height 0 above the mean (QT, QI).
std::optional<Sample> impactSample(const ProcessedEvent& event, WaveformType type,
                                   const Instruments::Spectrometer* spectrometer, bool relative);
// The stored 10 % / 90 % point (QT, QI), or one placed on the line from the
// impact to the maximum; none when the maximum is not later than the impact.
std::optional<Sample> sampleAt10Percent(const ProcessedEvent& event, WaveformType type,
                                        const Instruments::Spectrometer* spectrometer, bool relative);
std::optional<Sample> sampleAt90Percent(const ProcessedEvent& event, WaveformType type,
                                        const Instruments::Spectrometer* spectrometer, bool relative);
std::optional<Sample> tofPeakSample(const ProcessedEvent& event, int64_t peak, WaveformType type);
// The 90 % time minus the 10 % time (absolute samples).
std::optional<double> riseTime(const ProcessedEvent& event, WaveformType type,
                               const Instruments::Spectrometer* spectrometer);

} // namespace PacketHandler
