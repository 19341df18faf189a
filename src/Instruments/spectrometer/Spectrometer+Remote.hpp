#pragma once
// A spectrometer as the instrument record of the remote research database and
// back. The waveform channels travel as nested waveform-definition records
// (auxiliary, time of flight, gain stages); electrodes, artefacts and orbit
// observables as one JSON text each. Not carried: catalogue version,
// revision, save stamps, impact target, stretch script, sensitive-area table
// and the gain-stage waveform settings; the stretch type only as fix or
// variable.

#include <memory>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "remote-model/HaldenInstrumentDTO.hpp"

namespace Instruments {

// Throws the encoder's error for an electrode, artefact, grid sensor or fit
// parameter that cannot be written as JSON.
HaldenModels::HaldenInstrumentDTO instrumentRecord(const Spectrometer& spectrometer);
// Throws the first error of a nested conversion (HaldenInstrumentError for a
// grid-sensor text, the decoder's error for the other texts).
std::shared_ptr<Spectrometer> spectrometer(const HaldenModels::HaldenInstrumentDTO& record);
// A gain stage from its record; cannot fail.
GainStageDefinition gainStage(const HaldenModels::HaldenWaveformDefinitionDTO& record);

} // namespace Instruments
