#pragma once
// Target contaminations of a line: whether the line is a contamination line
// of the target, its fitted area corrected by the contamination's expected
// contribution, and the relative abundances of its isotopologue group from
// the corrected areas, written into the line shapes' `lineAreaCorrected` and
// `abundanceCorrected`. Areas and abundances are [value, uncertainty]. None
// of them throws; missing inputs give none or leave the fields as they were.

#include <optional>
#include <string>
#include <vector>

#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/samples/Target.hpp"
#include "DovArerevid/lines/Line.hpp"

namespace DovArerevid {

class MassSpectrum;

// Masses within this of each other match.
inline constexpr double contaminationMassTolerance = 0.15;

// The masses and the known species of the contaminations whose reference
// species is the line's type; none without a known type, a target or such a contamination.
std::optional<std::vector<double>> contaminationMasses(const Line& line, const Chemistry::Target* target);
std::optional<std::vector<Chemistry::LineType>> contaminationSpecies(const Line& line, const Chemistry::Target* target);

// The line's mass here: its type's, else its mass in the spectrum.
double contaminationLineMass(const Line& line, const MassSpectrum* spectrum);
bool isContamination(const Line& line, const Chemistry::Target* target, const MassSpectrum* spectrum);
std::optional<std::string> contaminationFormula(const Line& line, const Chemistry::Target* target,
                                                const MassSpectrum* spectrum);
std::optional<std::vector<double>> expectedContaminationArea(const Line& line, const Chemistry::Target* target,
                                                             const MassSpectrum* spectrum);
// [max(a − c, 0), √(σa² + σc²)]; the area unchanged without an expected contamination.
std::optional<std::vector<double>> contaminationCorrectedArea(const Line& line, const Chemistry::Target* target,
                                                              const MassSpectrum* spectrum);
std::optional<std::vector<double>> relativeAbundance(const Line& line, const Chemistry::Target* target,
                                                     const MassSpectrum* spectrum);
void updateCorrectedAbundances(const Line& line, const Chemistry::Target* target, const MassSpectrum* spectrum);
// Corrects the spectrum lines at the masses of the contaminations the line's
// type is the reference of, then the line itself when it is one; nothing for
// a target named "Clean".
void applyContaminationCorrection(const Line& line, const Chemistry::Target* target, const MassSpectrum* spectrum);

} // namespace DovArerevid
