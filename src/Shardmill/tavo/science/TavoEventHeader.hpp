#pragma once
// The decoded 256-byte header fragment of a Tavo event (`DustEventHeader`):
// when and why the instrument triggered, how many blocks each digitiser kept,
// the digitiser delays and a snapshot of the housekeeping ADC channels. The
// science packets parse it when they are built; the event assembly keeps it;
// the waveform extraction reads its block counts and the event content its
// readings and time axes.

#include "Shardmill/packet/DustEventHeader.hpp"
#include "Shardmill/tavo/TavoFPGAVersion.hpp"
#include "Shardmill/tavo/TavoTriggerID.hpp"
#include "Shardmill/tavo/TavoTriggerMode.hpp"

namespace Shardmill {

struct TavoEventHeader : DustEventHeader<TavoEventHeader, InstrumentType::tavo, TavoFPGAVersion> {
    // The sample delay of the time-of-flight ADCs that triggered (the largest
    // of them) in seconds; 0 when no time-of-flight ADC triggered alone or
    // with others, or when the charge ADC took part.
    double triggerDelay() const;
    // Start of the time-of-flight waveforms in seconds relative to the trigger.
    double tofStartTime() const;
    // Start of the charge waveforms in seconds relative to the trigger.
    double csaStartTime() const;
};

// The "Trigger ID" reading of a trigger identifier.
inline InstrumentValue::InstrumentValue instrumentValue(TavoTriggerID triggerId) {
    return TavoEventHeader::triggerIdValue(triggerId);
}
// The "FPGA" reading of an FPGA build.
inline InstrumentValue::InstrumentValue instrumentValue(TavoFPGAVersion fpgaVersion) {
    return TavoEventHeader::fpgaValue(fpgaVersion);
}

} // namespace Shardmill
