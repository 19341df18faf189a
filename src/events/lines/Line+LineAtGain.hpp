#pragma once
// A line's records per gain stage (`lineAtMultipleGain`, keyed by the
// gain-stage waveform's identifier): reset to one default record per stage of
// a spectrum, a stage's amplitude at the peak and clipping, reads, and the
// link of each record to its gain-stage definition with the amplitude in raw
// units. A default record has a new id, no gain or definition, amplitude 0,
// no raw amplitude, the line's peak time and no clipping. The setters log
// "Undefined waveform identifier …" and change nothing for an identifier
// that no gain-stage waveform of the spectrum has.

#include <optional>
#include <string>
#include <vector>

#include "DovArerevid/lines/Line.hpp"
#include "Instruments/definitions/GainStageDefinition.hpp"

namespace Events {

class SpectrumFields;

void resetLineAtMultipleGain(DovArerevid::Line& line, SpectrumFields* spectrum);
std::optional<DovArerevid::LineAtGain> lineAtGain(const DovArerevid::Line& line,
                                                  const std::optional<std::string>& identifier);
void setAmplitudeAtPeak(DovArerevid::Line& line, float amplitude, const std::optional<std::string>& identifier,
                        SpectrumFields* spectrum);
void setClipped(DovArerevid::Line& line, bool clipped, const std::optional<std::string>& identifier,
                SpectrumFields* spectrum);
bool isClipped(const DovArerevid::Line& line, const std::optional<std::string>& identifier);
// Links existing records to the first definition of their identifier and sets
// their raw amplitude (amplitude ÷ the waveform's conversion factor); adds none.
void updateLineAtMultipleGain(DovArerevid::Line& line, SpectrumFields* spectrum,
                              const std::vector<Instruments::GainStageDefinition>& gainStages);

} // namespace Events
