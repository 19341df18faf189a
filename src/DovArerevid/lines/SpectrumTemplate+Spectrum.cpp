/*
 * Answers what a template expects of a concrete spectrum: how probable a line type is, whether a
 * line may serve the stretch fit, which type fits a mass, and how strong a contamination should
 * be. The probability functions are the common base; both the stretch filter and the mass look-up
 * rest on them. They first match a line to its template entry by type UUID, then let the
 * spectrum's control value refine the entry's fixed probability. Nothing here changes the
 * template, the line or the spectrum.
 */
#include "DovArerevid/lines/SpectrumTemplate+Spectrum.hpp"

#include "Chemistry/lines/ContaminationModel.hpp"
#include "Chemistry/lines/ThresholdModel.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrum+Lines.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "Waveforms/ArtefactDefinition.hpp"

namespace DovArerevid {

namespace {

// The first template type of the line's (known) line type.
std::optional<Chemistry::TemplateType> templateTypeOf(const Chemistry::SpectrumTemplate& spectrumTemplate,
                                                      const Line* line) {
    if (!line || !line->lineTypeUUID) return std::nullopt;
    const auto type = line->lineType();
    if (!type) return std::nullopt;
    // Catalog order decides when several entries share the UUID.
    for (const auto& item : spectrumTemplate.catalogItems())
        if (item.lineTypeUUID == type->uuid) return item;
    return std::nullopt;
}

} // namespace

// The threshold model's result is used only if the type names a control parameter, a spectrum is
// given, it has a value for that parameter and the model yields a probability. If one of these
// fails, the type's fixed probability is the answer.
double probability(const Chemistry::TemplateType& type, const MassSpectrum* spectrum) {
    if (type.controlParameter != Chemistry::ControlParameter::none && spectrum) {
        if (const auto value = spectrum->controlValue(type.controlParameter))
            if (const auto p = Chemistry::ThresholdModels::detectionProbability(type.thresholdModel, *value,
                                                                                type.controlParameterThresholds))
                return *p;
    }
    return type.detectionProbability;
}

std::optional<double> probability(const Chemistry::SpectrumTemplate& spectrumTemplate, const Line* line,
                                  const MassSpectrum* spectrum) {
    const auto type = templateTypeOf(spectrumTemplate, line);
    if (!type) return std::nullopt;
    return probability(*type, spectrum);
}

// Ignores the spectrum's control value on purpose of its signature: only the fixed probability
// stored in the template is returned.
std::optional<double> detectionProbability(const Chemistry::SpectrumTemplate& spectrumTemplate, const Line* line) {
    const auto type = templateTypeOf(spectrumTemplate, line);
    if (!type) return std::nullopt;
    return type->detectionProbability;
}

// The cheap tests on the line itself come first and the template look-up last. A line must pass
// them all.
bool isValidForStretch(const Chemistry::SpectrumTemplate& spectrumTemplate, const Line& line,
                       const MassSpectrum* spectrum,
                       const std::vector<std::shared_ptr<Waveforms::ArtefactDefinition>>& artefacts,
                       bool useDetectionProbability, double minimumSignalToNoise, double minimumProbability) {
    // A ratio that is no number is not at least the minimum.
    if (!(double(line.s2n()) >= minimumSignalToNoise)) return false;
    if (line.saturated() || line.isIgnored) return false;
    // The fit uses √mass as its abscissa, so a positive mass is required; the negated comparison
    // also rejects NaN.
    if (!(line.lineTypeMass() > 0)) return false;
    const double t = line.timeAtPeak();
    // Both ends of an artefact's interval count as inside, and null entries are skipped.
    for (const auto& artefact : artefacts)
        if (artefact && artefact->start() <= t && t <= artefact->end()) return false;
    const auto p = useDetectionProbability ? detectionProbability(spectrumTemplate, &line)
                                           : probability(spectrumTemplate, &line, spectrum);
    // A line whose type the template does not contain has no probability and is rejected, even
    // with a minimum of 0.
    return p && *p >= minimumProbability;
}

// Of the entries whose mass window contains the mass, and whose ion type agrees unless any is
// allowed, the most probable one wins, not the nearest in mass.
std::optional<Chemistry::LineType> lineType(const Chemistry::SpectrumTemplate& spectrumTemplate, double mass,
                                            Support::IonType ionType, bool anyIonType, const MassSpectrum* spectrum) {
    std::optional<Chemistry::TemplateType> best;
    double bestProbability = 0;
    for (const auto& item : spectrumTemplate.catalogItems()) {
        const auto type = item.lineType();
        // A type of mass 28 with margin 0.5 accepts 27.5 to 28.5, ends included. The lower end is
        // held at 0 for light types with wide margins.
        const double lower = std::max(type.mass - item.massMargin, 0.0);
        const double upper = type.mass + item.massMargin;
        if (!(lower <= mass && mass <= upper)) continue;
        if (!anyIonType && type.ionType != ionType) continue;
        const double p = probability(item, spectrum);
        // The first match is taken even with probability 0. The strict comparison keeps the
        // earlier entry on a tie.
        if (!best || p > bestProbability) {
            best = item;
            bestProbability = p;
        }
    }
    if (!best) return std::nullopt;
    return best->lineType();
}

// Scales from the reference species' fitted line area to a level with uncertainty. It needs the
// power-law model, a spectrum, a fitted reference line, and a control value with its uncertainty;
// without one of them there is no level.
std::optional<std::array<double, 2>> level(const Chemistry::Contamination& contamination,
                                           const MassSpectrum* spectrum) {
    if (contamination.contaminationModel != Chemistry::ContaminationModel::powerLaw || !spectrum) return std::nullopt;
    // The namespace is spelled out because the new variable named line already hides the function
    // within its own initialiser.
    const auto line = DovArerevid::line(*spectrum, contamination.referenceSpecie());
    if (!line || !line->lineShape()->isFitted()) return std::nullopt;
    const auto area = line->lineShape()->lineArea();
    // A line area without its uncertainty cannot carry a level.
    if (area && area->size() == 1) return std::nullopt;
    // A missing or empty area becomes a reference of 0 ± 0, so evaluation still goes ahead.
    const Chemistry::ValuePair reference{area && !area->empty() ? (*area)[0] : 0,
                                         area && area->size() > 1 ? (*area)[1] : 0};
    const auto value = spectrum->controlValue(contamination.controlParameter);
    const auto uncertainty = spectrum->controlValueUncertainty(contamination.controlParameter);
    if (!value || !uncertainty) return std::nullopt;
    return Chemistry::evaluate(contamination.contaminationModel, reference, Chemistry::ValuePair{*value, *uncertainty},
                               contamination.contaminationModelParameters,
                               contamination.contaminationModelParametersSigma);
}

// The mass selects the target's contamination entry; without one the result is none, not a level
// of 0.
std::optional<std::array<double, 2>> contaminationLevel(const Chemistry::Target& target, double mass,
                                                        const MassSpectrum* spectrum) {
    const auto contamination = target.contamination(mass);
    if (!contamination) return std::nullopt;
    return level(*contamination, spectrum);
}

} // namespace DovArerevid
