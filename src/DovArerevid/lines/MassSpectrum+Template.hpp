#pragma once
// Calibrating and identifying a spectrum's lines, written once for every
// MassSpectrum: the stretch (and shift) fitted from trusted lines or from two
// reference line types, the identification of every free line from the
// template in use or a catalog, and the complete pass that normalises
// heights and signal-to-noise ratios, fits the stretch and identifies.
// The fits are stored in stretchParameterFit and shiftParameterFit, never
// copied into the calibration.

#include <memory>
#include <optional>
#include <vector>

#include "Chemistry/lines/LineType.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"

namespace Chemistry {
class LineTypeLibrary;
class SpectrumTemplate;
} // namespace Chemistry
namespace Waveforms {
class ArtefactDefinition;
}

namespace DovArerevid {

using Artefacts = std::vector<std::shared_ptr<Waveforms::ArtefactDefinition>>;

void computeStretch(MassSpectrum& spectrum, const std::optional<std::vector<Chemistry::LineType>>& lineTypes,
                    const Chemistry::SpectrumTemplate* spectrumTemplate, const Artefacts& artefacts,
                    bool useDetectionProbability, double minimumSignalToNoise, double minimumProbability);

// Identifies every line that is not identified, locked or ignored, refits
// the shapes when asked and re-grades; throws MassSpectrumError.
void updateMassLines(MassSpectrum& spectrum, bool refitLineShapes, const Line::QualityThresholds& thresholds,
                     const Chemistry::LineTypeLibrary* library, const Chemistry::SpectrumTemplate* spectrumTemplate);

// Heights relative to the strongest line, signal-to-noise ratios, the
// stretch fit and the identification with refitted shapes.
void identifyLines(MassSpectrum& spectrum, const std::optional<std::vector<Chemistry::LineType>>& lineTypes,
                   const Chemistry::LineTypeLibrary* library, const Chemistry::SpectrumTemplate* spectrumTemplate,
                   const Line::QualityThresholds& thresholds, const Artefacts& artefacts, bool useDetectionProbability,
                   double minimumSignalToNoise, double minimumProbability);

// amplitude ÷ the spectrum's noise; 0 when the noise is not positive.
void updateSignalToNoise(const MassSpectrum& spectrum, Line& line);

} // namespace DovArerevid
