#pragma once
// The merge of a spectrum's gain-stage waveforms into the one waveform all
// later time-of-flight analysis works on: from the stage of the highest gain,
// samples above its clip level are taken from the next lower-gain stage,
// scaled by the ratio of the gains, and so on down the stages; then the
// merged waveform's baseline and noise come from its first 101 samples.
//
// Stages are the gain-stage waveforms in their order, each matched to the
// first definition of its identifier (those without one, or not to be
// merged, are logged and left out). While the spectrum has no samples of its
// own yet (it is being built), shifts and artefacts use the first stage's
// own sample times. Of stages of equal top gain the first is the reference.
// A stage shorter than the others takes part with the samples it has.

#include <vector>

#include "Instruments/definitions/GainStageDefinition.hpp"

namespace Events {
class Spectrum;
}

namespace Corvale {

// True when a merged waveform was stored (raw amplitudes in the reference
// stage's physical units, baseline-free, with the first stage's t0 and dt).
bool mergeGainStageWaveforms(Events::Spectrum& spectrum,
                             const std::vector<Instruments::GainStageDefinition>& definitions);

} // namespace Corvale
