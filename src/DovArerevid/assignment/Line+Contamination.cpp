/*
 * Works out how much of a line's fitted area stems from contaminations of the target, and which
 * share each isotopologue has of its group once that part is taken off. The queries look the
 * target up by line type or by mass and give none as soon as an input is missing.
 * applyContaminationCorrection does the writing: it stores a line's corrected area first and then
 * calls updateCorrectedAbundances, which prefers the stored area to the fitted one, so the reverse
 * order would form the shares from outdated areas. Lines are passed as const, yet the line shapes
 * reached through them are changed.
 */
#include "DovArerevid/assignment/Line+Contamination.hpp"

#include <cmath>

#include "DovArerevid/lines/MassSpectrum.hpp"
#include "DovArerevid/lines/SpectrumTemplate+Spectrum.hpp"
#include "DovArerevid/shapes/LineShape.hpp"

namespace DovArerevid {

namespace {

// Isotopologues not above this abundance take no part.
constexpr double minimumAbundance = 0.01;

// Here the line is the reference species, and the answer lists the contaminations tied to it.
// isContamination asks the opposite question, by mass: whether the line itself is one of them.
std::optional<std::vector<Chemistry::Contamination>> referringContaminations(const Line& line,
                                                                             const Chemistry::Target* target) {
    if (!target) return std::nullopt;
    const auto type = line.lineType();
    if (!type) return std::nullopt;
    return target->contaminations(type);
}

// An area that carries its uncertainty: [value, uncertainty].
bool isPair(const std::optional<std::vector<double>>& area) { return area && area->size() >= 2; }

// Withdraws the shares of a whole group, so that no member keeps a value from an earlier state
// while the others have none. Shapes without a share are not written to.
void clearGroup(const IsotopologueGroup& group) {
    for (const auto& [type, member] : group)
        if (member && member->lineShape()->abundanceCorrected())
            member->lineShape()->setAbundanceCorrected(std::nullopt);
}

} // namespace

std::optional<std::vector<double>> contaminationMasses(const Line& line, const Chemistry::Target* target) {
    const auto contaminations = referringContaminations(line, target);
    // An empty list is folded into none, so a returned list of masses has at least one entry.
    if (!contaminations || contaminations->empty()) return std::nullopt;
    std::vector<double> masses;
    for (const auto& contamination : *contaminations)
        masses.push_back(contamination.mass);
    return masses;
}

std::optional<std::vector<Chemistry::LineType>> contaminationSpecies(const Line& line,
                                                                     const Chemistry::Target* target) {
    const auto contaminations = referringContaminations(line, target);
    if (!contaminations || contaminations->empty()) return std::nullopt;
    std::vector<Chemistry::LineType> species;
    // Contaminations without a species uuid, or with one the look-up does not know, are dropped.
    // The result can therefore be shorter than that of contaminationMasses, or empty, and the two
    // must not be paired by index.
    for (const auto& contamination : *contaminations)
        if (contamination.specieUUID)
            if (auto type = Chemistry::LineType::lineType(*contamination.specieUUID))
                species.push_back(std::move(*type));
    return species;
}

// The mass of the type takes precedence over the measured one, so for a line of known type the
// spectrum is not consulted and may be null.
double contaminationLineMass(const Line& line, const MassSpectrum* spectrum) {
    if (const auto type = line.lineType()) return type->mass;
    return line.mass(spectrum);
}

bool isContamination(const Line& line, const Chemistry::Target* target, const MassSpectrum* spectrum) {
    return target && target->isContamination(contaminationLineMass(line, spectrum));
}

std::optional<std::string> contaminationFormula(const Line& line, const Chemistry::Target* target,
                                                const MassSpectrum* spectrum) {
    if (!target) return std::nullopt;
    const auto contamination = target->contamination(contaminationLineMass(line, spectrum));
    if (!contamination || !contamination->specieUUID) return std::nullopt;
    const auto species = Chemistry::LineType::lineType(*contamination->specieUUID);
    if (!species) return std::nullopt;
    return species->formula();
}

std::optional<std::vector<double>> expectedContaminationArea(const Line& line, const Chemistry::Target* target,
                                                             const MassSpectrum* spectrum) {
    if (!target) return std::nullopt;
    const auto level = contaminationLevel(*target, contaminationLineMass(line, spectrum), spectrum);
    if (!level) return std::nullopt;
    return std::vector<double>{(*level)[0], (*level)[1]};
}

// Values subtract and uncertainties add in quadrature: an area of [100, 3] with an expected [30,
// 4] becomes [70, 5]. An area of [20, 3] would fall below zero and becomes [0, 5], keeping the
// combined uncertainty.
std::optional<std::vector<double>> contaminationCorrectedArea(const Line& line, const Chemistry::Target* target,
                                                              const MassSpectrum* spectrum) {
    if (!target) return std::nullopt;
    const auto area = line.lineShape()->lineArea();
    if (!area) return std::nullopt;
    const auto expected = expectedContaminationArea(line, target, spectrum);
    // This comes before the size check, so an area without an uncertainty still passes through
    // when there is nothing to subtract.
    if (!expected) return area;
    // An area without its uncertainty cannot be corrected.
    if (area->size() < 2) return std::nullopt;
    return std::vector<double>{std::max((*area)[0] - (*expected)[0], 0.0),
                               std::sqrt((*area)[1] * (*area)[1] + (*expected)[1] * (*expected)[1])};
}

// Computes the share afresh from the fitted areas of the group and stores nothing, unlike
// updateCorrectedAbundances, which reads stored corrected areas and writes its results into the
// shapes.
std::optional<std::vector<double>> relativeAbundance(const Line& line, const Chemistry::Target* target,
                                                     const MassSpectrum* spectrum) {
    if (!target || !spectrum) return std::nullopt;
    const auto group = spectrum->isotopologueGroup(&line);
    if (!group) return std::nullopt;
    // A lone isotopologue makes up its whole group, whatever its area, so no area is needed.
    if (group->size() == 1) return std::vector<double>{1.0, 0.0};
    double sum = 0, variance = 0;
    for (const auto& [type, member] : *group) {
        if (type.abundance <= minimumAbundance || !member) continue;
        const auto area = contaminationCorrectedArea(*member, target, spectrum);
        // A member without a usable area is merely left out of the sum here, whereas
        // updateCorrectedAbundances gives up the whole group for it.
        if (!isPair(area)) continue;
        sum += (*area)[0];
        variance += (*area)[1] * (*area)[1];
    }
    const auto own = contaminationCorrectedArea(line, target, spectrum);
    if (!isPair(own)) return std::nullopt;
    const double a = (*own)[0], sigma = (*own)[1];
    const double r = a / sum;
    // The relative uncertainties of the sum and of the line's own area add in quadrature. With
    // areas [60, 3] and [40, 4] the sum is 100 and the variance 25, so the first line gets r = 0.6
    // and 0.6 · √(0.05² + 0.05²) ≈ 0.042.
    return std::vector<double>{r, r * std::sqrt(std::pow(std::sqrt(variance) / sum, 2) + std::pow(sigma / a, 2))};
}

void updateCorrectedAbundances(const Line& line, const Chemistry::Target* target, const MassSpectrum* spectrum) {
    if (!target || !spectrum) return;
    const auto group = spectrum->isotopologueGroup(&line);
    if (!group) return;
    if (group->size() == 1) {
        line.lineShape()->setAbundanceCorrected(
            isContamination(line, target, spectrum) ? std::optional(std::vector<double>{1.0, 0.0}) : std::nullopt);
        return;
    }
    // A single contaminated member changes the sum and with it the share of the others, so one is
    // enough to have the group recomputed. Without any, earlier shares are cleared.
    bool anyContamination = false;
    for (const auto& [type, member] : *group)
        if (member && isContamination(*member, target, spectrum)) anyContamination = true;
    if (!anyContamination) return clearGroup(*group);

    const auto areaOf = [](const Line& member) -> std::optional<std::vector<double>> {
        const auto shape = member.lineShape();
        const auto area = shape->lineArea();
        // The fitted area must be positive, even where a corrected one is stored and used in its
        // place.
        if (!area || area->empty() || (*area)[0] <= 0) return std::nullopt;
        auto used = shape->lineAreaCorrected() ? shape->lineAreaCorrected() : area;
        if (!isPair(used)) return std::nullopt;
        return used;
    };
    double sum = 0, variance = 0;
    std::vector<std::pair<std::shared_ptr<Line>, std::vector<double>>> members;
    for (const auto& [type, member] : *group) {
        if (type.abundance <= minimumAbundance) continue;
        const auto area = member ? areaOf(*member) : std::nullopt;
        // A share is only meaningful against the complete sum, so one missing member or unusable
        // area clears the group. Nothing has been written by then, because the results are set in
        // a second pass.
        if (!area) return clearGroup(*group);
        sum += (*area)[0];
        variance += (*area)[1] * (*area)[1];
        members.emplace_back(member, *area);
    }
    // The squared relative uncertainty of the sum is the same for each member. For areas [80, 6]
    // and [20, 8] it is (10 / 100)² = 0.01, and the first member gets [0.8, 0.8 · √(0.01 +
    // 0.075²)] = [0.8, 0.1].
    const double q = std::pow(std::sqrt(variance) / sum, 2);
    for (const auto& [member, area] : members) {
        const double share = area[0] / sum;
        member->lineShape()->setAbundanceCorrected(
            std::vector<double>{share, share * std::sqrt(q + std::pow(area[1] / area[0], 2))});
    }
}

void applyContaminationCorrection(const Line& line, const Chemistry::Target* target, const MassSpectrum* spectrum) {
    if (target && target->name() == Chemistry::Target::defaultName) return;
    if (spectrum)
        for (double mass : contaminationMasses(line, target).value_or(std::vector<double>{})) {
            // The first line within the tolerance, in the order of the spectrum, is corrected and
            // ends the search, so each contamination mass changes at most one line and its group's
            // shares.
            for (const auto& candidate : spectrum->lines()) {
                if (std::abs(candidate->mass(spectrum) - mass) >= contaminationMassTolerance) continue;
                candidate->lineShape()->setLineAreaCorrected(contaminationCorrectedArea(*candidate, target, spectrum));
                updateCorrectedAbundances(*candidate, target, spectrum);
                break;
            }
        }
    if (isContamination(line, target, spectrum)) {
        line.lineShape()->setLineAreaCorrected(contaminationCorrectedArea(line, target, spectrum));
        updateCorrectedAbundances(line, target, spectrum);
    }
}

} // namespace DovArerevid
