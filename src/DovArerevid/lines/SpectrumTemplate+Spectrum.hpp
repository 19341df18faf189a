#pragma once
// The chemistry records joined to a spectrum: a template type's probability
// under the spectrum's control value, a line's template probabilities, the
// test whether a line may enter the stretch fit, the template's line type at
// a mass, and the expected level of a target contamination.

#include <memory>
#include <optional>
#include <vector>

#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/samples/Contamination.hpp"
#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "Chemistry/samples/Target.hpp"
#include "Chemistry/samples/TemplateType.hpp"

namespace Waveforms {
class ArtefactDefinition;
}

namespace DovArerevid {

class Line;
class MassSpectrum;

// The threshold model at the spectrum's control value, else the detection probability.
double probability(const Chemistry::TemplateType& type, const MassSpectrum* spectrum);
// Of the first template type of the line's type; none without one.
std::optional<double> probability(const Chemistry::SpectrumTemplate& spectrumTemplate, const Line* line,
                                  const MassSpectrum* spectrum);
std::optional<double> detectionProbability(const Chemistry::SpectrumTemplate& spectrumTemplate, const Line* line);
bool isValidForStretch(const Chemistry::SpectrumTemplate& spectrumTemplate, const Line& line,
                       const MassSpectrum* spectrum,
                       const std::vector<std::shared_ptr<Waveforms::ArtefactDefinition>>& artefacts,
                       bool useDetectionProbability, double minimumSignalToNoise, double minimumProbability);
// The most probable template type whose window holds the mass (the earlier on equal probabilities).
std::optional<Chemistry::LineType> lineType(const Chemistry::SpectrumTemplate& spectrumTemplate, double mass,
                                            Support::IonType ionType, bool anyIonType, const MassSpectrum* spectrum);
// [level, uncertainty] of a power-law contamination from its reference line's area.
std::optional<std::array<double, 2>> level(const Chemistry::Contamination& contamination, const MassSpectrum* spectrum);
std::optional<std::array<double, 2>> contaminationLevel(const Chemistry::Target& target, double mass,
                                                        const MassSpectrum* spectrum);

} // namespace DovArerevid
