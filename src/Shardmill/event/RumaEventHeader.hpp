#pragma once
// The decoded 64-word header fragment of a Ruma event, the twin of the Tavo
// header: when and why the instrument triggered, how many blocks each
// digitiser kept, extremes, delays and a snapshot of the housekeeping ADC
// channels. The Ruma science packet parses it; the event assembly keeps it;
// the fragment decoding reads its block counts and the event content its
// readings and time axes. Its time axes always follow the trigger offset.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Shardmill/event/EventHeaderFields.hpp"
#include "Shardmill/ruma/RumaFPGAVersion.hpp"
#include "Shardmill/event/RumaTriggerID.hpp"
#include "Shardmill/event/RumaTriggerMode.hpp"

namespace Shardmill {

struct RumaEventHeader : EventHeaderFields {
    // The words as passed in, all of them.
    std::vector<uint32_t> rawData;
    RumaTriggerID triggerId = RumaTriggerID::undefined;
    RumaTriggerMode adc0iTriggerMode = RumaTriggerMode::disabled;
    RumaTriggerMode adc0qTriggerMode = RumaTriggerMode::disabled;
    RumaTriggerMode adc1qTriggerMode = RumaTriggerMode::disabled;
    RumaFPGAVersion fpgaVersion = RumaFPGAVersion::unknown;

    // The header of the words (each already in big-endian reading); none with
    // fewer than 64 words. Words beyond 64 are kept in `rawData` only.
    static std::optional<RumaEventHeader> parse(std::span<const uint32_t> words);

    // The trigger offset in seconds.
    double triggerOffsetTime() const;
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
InstrumentValue::InstrumentValue instrumentValue(RumaTriggerID triggerId);
// The "FPGA" reading of an FPGA build.
InstrumentValue::InstrumentValue instrumentValue(RumaFPGAVersion fpgaVersion);

} // namespace Shardmill
