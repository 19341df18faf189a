#pragma once
// Waveform and gain-stage definitions as waveform-definition records of the
// remote research database, and back. The grid sensor travels as its JSON
// text and each fit parameter as one JSON text; a sensor or parameter that
// cannot be written as JSON fails the conversion with the encoder's error.

#include "Instruments/definitions/GainStageDefinition.hpp"
#include "Instruments/definitions/WaveformDefinition.hpp"
#include "remote-model/HaldenWaveformDefinitionDTO.hpp"

namespace Instruments {

// The auxiliary record when `isAuxiliary`, else the time-of-flight record.
HaldenModels::HaldenWaveformDefinitionDTO waveformDefinitionRecord(const WaveformDefinition& definition,
                                                                   const Support::UUID& instrumentID,
                                                                   bool isAuxiliary);
// The record of one gain stage; `definition` describes the gain-stage waveforms.
HaldenModels::HaldenWaveformDefinitionDTO waveformDefinitionRecord(const GainStageDefinition& stage,
                                                                   const WaveformDefinition& definition,
                                                                   const Support::UUID& instrumentID);
// Throws the decoder's error for a fit-parameter text that does not decode and
// HaldenInstrumentError::failedJSONDecoding for a grid-sensor text that does not.
WaveformDefinition waveformDefinition(const HaldenModels::HaldenWaveformDefinitionDTO& record);

} // namespace Instruments
