#pragma once
// A spectrometer's gain-stage definitions keyed by gain: the definition at
// position p under the gain of raw value p + 1 (gain1 to gain8, then hdr);
// positions from 9 on have no gain. Used by the instrument-event parameters
// and the event-waveform plot.

#include <map>
#include <memory>

#include "Instruments/definitions/Gain.hpp"
#include "Instruments/definitions/GainStageDefinition.hpp"

namespace Instruments {
class Spectrometer;
}

namespace Corvale {

std::map<Instruments::Gain, Instruments::GainStageDefinition>
gainStageDefinitions(const std::shared_ptr<Instruments::Spectrometer>& spectrometer);

} // namespace Corvale
