// A line finds its line type again from the spectrum template in use or a
// line-type catalog.

#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/LineTypeCandidates.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "DovArerevid/lines/SpectrumTemplate+Spectrum.hpp"
#include "DovArerevid/lines/TimeOfFlight.hpp"

namespace DovArerevid {

std::optional<Chemistry::LineType> Line::candidateLineType(const Chemistry::SpectrumTemplate* spectrumTemplate,
                                                           const MassSpectrum* spectrum,
                                                           const Chemistry::LineTypeLibrary* library) const {
    return LineTypeCandidates(spectrumTemplate, spectrum, library).candidate(mass(spectrum), ionType());
}

bool Line::updateLineType(MassSpectrum* spectrum, const QualityThresholds& thresholds,
                          const LineTypeCandidates& candidates) {
    if (spectrum) {
        const double t = timeAtPeak(), shift = spectrum->shiftParameter();
        if (shift <= t) {
            const double m = TimeOfFlight::mass(t, shift, spectrum->stretchParameter());
            const auto found = candidates.candidateWithCachedType(m, ionType());
            return setLineType(found.type, found.cached, spectrum, thresholds, m);
        }
    }
    if (sharedLineType()) lineTypeUUID.reset();
    return false;
}

void Line::updateLineType(MassSpectrum* spectrum, const QualityThresholds& thresholds,
                          const Chemistry::LineTypeLibrary* library,
                          const Chemistry::SpectrumTemplate* spectrumTemplate) {
    updateLineType(spectrum, thresholds, LineTypeCandidates(spectrumTemplate, spectrum, library));
}

double Line::templateProbability(const Chemistry::SpectrumTemplate* spectrumTemplate,
                                 const MassSpectrum* spectrum) const {
    if (!spectrumTemplate) return 0;
    return DovArerevid::probability(*spectrumTemplate, this, spectrum).value_or(0);
}

} // namespace DovArerevid
