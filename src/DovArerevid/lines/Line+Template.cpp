// A line finds its line type again from the spectrum template in use or a
// line-type catalog.

#include <tuple>

#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/LineTypeCandidates.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "DovArerevid/lines/SpectrumTemplate+Spectrum.hpp"
#include "DovArerevid/lines/TimeOfFlight.hpp"

namespace DovArerevid {

std::optional<Chemistry::LineType> Line::candidateLineType(const Chemistry::SpectrumTemplate* spectrumTemplate,
                                                           const MassSpectrum* spectrum,
                                                           const Chemistry::LineTypeLibrary* library) const {
    // The candidates are set up for this one query. To identify many lines, build them once and
    // use the updateLineType overloads that accept them.
    return LineTypeCandidates(spectrumTemplate, spectrum, library).candidate(mass(spectrum), ionType());
}

bool Line::updateLineType(MassSpectrum* spectrum, const QualityThresholds& thresholds,
                          const LineTypeCandidates& candidates) {
    if (spectrum)
        return updateLineType(*spectrum, spectrum->shiftParameter(), spectrum->stretchParameter(), thresholds,
                              candidates);
    // Without a spectrum no type can be found, so one that still resolves is dropped. The result
    // is false even then, since true is reserved for a newly identified type.
    if (sharedLineType()) lineTypeUUID.reset();
    return false;
}

bool Line::updateLineType(MassSpectrum& spectrum, double shift, double stretch, const QualityThresholds& thresholds,
                          const LineTypeCandidates& candidates) {
    // One look at the fields the identification reads.
    const auto [t, ions, current] =
        box_.read([](const Boxed& b) { return std::tuple(b.timeAtPeak, b.ionType, b.quality); });
    // Only a peak at or after the shift has a mass to look up; for an earlier one the type is
    // dropped as if there were no spectrum.
    if (shift <= t) {
        const double m = TimeOfFlight::mass(t, shift, stretch);
        const auto found = candidates.candidateWithCachedType(m, ions);
        // If nothing matches, the null UUID clears the assignment, which also counts as a change.
        // If the type stays the same, the quality is not graded again.
        if (!changeLineType(found.uuid, &spectrum)) return false;
        // Grading uses the mass computed above and the quality read at the start, so the whole
        // identification rests on one state of the line.
        grade(found.cached ? &found.cachedMass : nullptr, m, thresholds, current);
        return true;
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
    // No template and no probability from it both come out as 0, so a caller cannot tell the two
    // apart.
    return DovArerevid::probability(*spectrumTemplate, this, spectrum).value_or(0);
}

} // namespace DovArerevid
