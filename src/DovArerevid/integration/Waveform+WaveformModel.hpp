#pragma once
// Two set-ups of a waveform for the time-of-flight analysis: how its raw
// amplitudes become physical ones, taken from its instrument definition, and
// the start values and limits of a grid-sensor waveform's feature fit, made
// just before the auxiliary-waveform fit of an event runs.

#include "Instruments/definitions/GridSensorDefinition.hpp"
#include "Instruments/definitions/WaveformDefinition.hpp"
#include "Waveforms/Waveform.hpp"

namespace DovArerevid {

// The definition's raw-data source; for digital samples a table when the
// definition names one, else the factor; for stored amplitudes the factor
// unless it is 1. Nothing without a definition.
void configureConversion(Waveforms::Waveform& waveform, const Instruments::WaveformDefinition* definition);

// A fresh default parameter set unless the waveform has one with fitted
// values, then start values and limits from the last fit (when it
// succeeded), the grid feature (time after referenceTime; a zero amplitude
// counts as no feature) and the noise. Logs when no set can be made.
void prepareGridFeatureFit(Waveforms::Waveform& waveform, const Instruments::GridSensorDefinition& gridSensor,
                           double referenceTime);

} // namespace DovArerevid
