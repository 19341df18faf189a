#pragma once
// The decoded 64-word header fragment of a Ruma event (`DustEventHeader`):
// when and why the instrument triggered, how many blocks each digitiser kept,
// extremes, delays and a snapshot of the housekeeping ADC channels. The Ruma
// science packet parses it; the event assembly keeps it; the fragment decoding
// reads its block counts and the event content its readings and time axes.
// Its time axes always follow the trigger offset.

#include "Shardmill/packet/DustEventHeader.hpp"
#include "Shardmill/ruma/RumaFPGAVersion.hpp"
#include "Shardmill/ruma/RumaTriggerID.hpp"
#include "Shardmill/ruma/RumaTriggerMode.hpp"

namespace Shardmill {

struct RumaEventHeader : DustEventHeader<RumaEventHeader, InstrumentType::ruma, RumaFPGAVersion> {
    // The trigger offset in seconds.
    double triggerOffsetTime() const;
    // Start of the time-of-flight waveforms in seconds relative to the trigger.
    double tofStartTime() const;
    // Start of the charge waveforms in seconds relative to the trigger.
    double csaStartTime() const;
};

// The "Trigger ID" reading of a trigger identifier.
inline InstrumentValue::InstrumentValue instrumentValue(RumaTriggerID triggerId) {
    return RumaEventHeader::triggerIdValue(triggerId);
}
// The "FPGA" reading of an FPGA build.
inline InstrumentValue::InstrumentValue instrumentValue(RumaFPGAVersion fpgaVersion) {
    return RumaEventHeader::fpgaValue(fpgaVersion);
}

} // namespace Shardmill
