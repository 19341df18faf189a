#pragma once
// The decoded 256-byte header fragment of a Tavo event: when and why the
// instrument triggered, how many blocks each digitiser kept, the digitiser
// delays and a snapshot of the housekeeping ADC channels. The science packets
// parse it when they are built; the event assembly keeps it; the waveform
// extraction reads its block counts and the event content its readings and
// time axes.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Shardmill/event/EventHeaderFields.hpp"
#include "Shardmill/tavo/TavoFPGAVersion.hpp"
#include "Shardmill/event/TavoTriggerID.hpp"
#include "Shardmill/event/TavoTriggerMode.hpp"

namespace Shardmill {

struct TavoEventHeader : EventHeaderFields {
    // The words as passed in, all of them.
    std::vector<uint32_t> rawData;
    TavoTriggerID triggerId = TavoTriggerID::undefined;
    TavoTriggerMode adc0iTriggerMode = TavoTriggerMode::disabled;
    TavoTriggerMode adc0qTriggerMode = TavoTriggerMode::disabled;
    TavoTriggerMode adc1qTriggerMode = TavoTriggerMode::disabled;
    TavoFPGAVersion fpgaVersion = TavoFPGAVersion::unknown;

    // The header of the words (each already in big-endian reading); none with
    // fewer than 64 words. Words beyond 64 are kept in `rawData` only.
    static std::optional<TavoEventHeader> parse(std::span<const uint32_t> words);

    // The sample delay of the time-of-flight ADCs that triggered (the largest
    // of them) in seconds; 0 when no time-of-flight ADC triggered alone or
    // with others, or when the charge ADC took part.
    double triggerDelay() const;
    // Start of the time-of-flight waveforms in seconds relative to the trigger.
    double tofStartTime() const;
    // Start of the charge waveforms in seconds relative to the trigger.
    double csaStartTime() const;

    // The 42 readings for display, in their fixed order.
    std::vector<InstrumentValue::InstrumentValue> instrumentValues() const;
    // The "Target Voltage", "Detector Voltage" and "Reflectron Voltage" readings.
    InstrumentValue::InstrumentValue targetVoltageValue() const { return targetVoltageReading(); }
    InstrumentValue::InstrumentValue detectorVoltageValue() const { return detectorVoltageReading(); }
    InstrumentValue::InstrumentValue reflectronVoltageValue() const { return reflectronVoltageReading(); }
};

// The "Trigger ID" reading of a trigger identifier.
InstrumentValue::InstrumentValue instrumentValue(TavoTriggerID triggerId);
// The "FPGA" reading of an FPGA build.
InstrumentValue::InstrumentValue instrumentValue(TavoFPGAVersion fpgaVersion);

} // namespace Shardmill
