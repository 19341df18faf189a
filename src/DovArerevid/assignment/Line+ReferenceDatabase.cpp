/*
 * Links lines to types that the reference database can answer for. One path starts from a formula
 * text and tries catalog, preloaded types and database in turn, holding the type in the line when
 * none gives a single answer. The other starts from a uuid that the look-up does not know and
 * replaces it, or stores the type it belongs to. A match by mass is recorded as compatible, so the
 * next line with the same unknown uuid is settled early by that record.
 */
#include "DovArerevid/assignment/Line+ReferenceDatabase.hpp"

#include <algorithm>
#include <cmath>

#include "Chemistry/catalogs/CatalogState.hpp"
#include "Chemistry/tables/CompatibilityTable.hpp"
#include "Support/core/errors/Logging.hpp"

namespace DovArerevid {

namespace {

std::shared_ptr<spdlog::logger> logger() {
    static const auto shared = Support::namedLogger<"com.tarvik.DovArerevidInfo.Line+ReferenceDatabasse">();
    return shared;
}

// Used for the log only; each formula is followed by a comma and a space, the last one too.
std::string alternativeFormulas(const Chemistry::LineType& type) {
    std::string text;
    // The alternatives are molecules: their formula texts carry no charge.
    if (type.alternatives)
        for (const auto& molecule : *type.alternatives)
            text += molecule.formulaString() + ", ";
    return text;
}

} // namespace

void assignLineType(Line& line, const std::optional<std::string>& descriptiveString,
                    const Chemistry::LineTypeLibrary* library) {
    if (!descriptiveString || *descriptiveString == "?") return;
    // The line's ion type throughout: a line of a negative spectrum is an anion.
    const Support::IonType ionType = line.ionType();
    // The candidate starts without a uuid because it serves as a search key; the line receives the
    // uuid of the type that is found.
    Chemistry::LineType candidate{std::optional<Support::UUID>()};
    candidate.isotopologue = false;
    candidate.unknownStructure = false;
    candidate.descriptiveString = *descriptiveString;
    candidate.applyDescriptiveString(false, std::nullopt, 0.5);
    // Set after the text is parsed, so that the line's ion type stands whatever the parsing left,
    // and before the formula is read for the searches.
    candidate.ionType = ionType;
    const std::string formula = candidate.formula();

    if (library)
        if (const auto found = library->lineType(formula, ionType, false)) {
            line.lineTypeUUID = found->uuid;
            return;
        }
    if (const auto preloaded = Chemistry::LineType::preloadedLineType(candidate.molecule, ionType, false)) {
        line.lineTypeUUID = preloaded->uuid;
        return;
    }
    const auto answer = Chemistry::LineType::lineTypes(candidate.molecule, ionType, candidate.degreeOfIonisation);
    // Only a single answer is accepted. Several types can fit the same molecule, and choosing one
    // would assign a species that the text does not determine.
    if (answer && answer->size() == 1) {
        line.lineTypeUUID = answer->front().uuid;
        return;
    }
    const bool ambiguous = answer && answer->size() > 1;
    // Both the unknown and the ambiguous type are held, so that resolvePendingLineType can link a
    // line without a uuid later. With a catalog, the held type is the one libraryLineType returns
    // for it.
    line.setLineTypeContainer(
        library ? Chemistry::LineType::libraryLineType(candidate, library->name(), library->identifier()) : candidate);
    logger()->error("{}", ambiguous ? "Ambigious line type: " + formula
                                    : "Did not find type " + formula + " in reference library!");
    if (ambiguous)
        for (const auto& type : *answer)
            logger()->error(" -> possible match: {} ({})  == ({}) ", type.formula(), type.uuid.uuidString(),
                            alternativeFormulas(type));
}

void resolveUnknownLineType(Line& line, const std::optional<std::vector<Chemistry::LineType>>& lineTypes,
                            const Chemistry::LineTypeLibrary& library, std::optional<double> shift,
                            std::optional<double> stretch) {
    if (!line.lineTypeUUID) return;
    const Support::UUID unknown = *line.lineTypeUUID;
    // A uuid that resolves needs no repair, so calling this again on a settled line changes
    // nothing.
    if (Chemistry::LineType::lineType(unknown)) return;
    const auto database = Chemistry::referenceDatabase();
    if (database)
        if (const auto compatible = Chemistry::compatibleUUID(*database, unknown)) {
            line.lineTypeUUID = *compatible;
            return;
        }
    if (lineTypes) {
        const auto given = std::find_if(lineTypes->begin(), lineTypes->end(),
                                        [&](const Chemistry::LineType& type) { return type.uuid == unknown; });
        if (given != lineTypes->end()) {
            const auto answer =
                Chemistry::LineType::lineTypes(given->molecule, given->ionType, given->degreeOfIonisation);
            // The database has no such type, so the given one is stored instead of replaced and
            // the line keeps its uuid. The mass is not tried after this, even without a database.
            if (!answer || answer->empty()) {
                if (database) {
                    given->storeInReferenceDatabase();
                    logger()->info("added type {} to reference database", given->displayName());
                }
                return;
            }
            // The list has already identified the species by uuid, so the first answer is taken
            // even if there are several.
            const auto& replacement = answer->front();
            line.lineTypeUUID = replacement.uuid;
            logger()->info("replaced type id {} for {} with id {} {}", unknown.uuidString(), given->displayName(),
                           replacement.uuid.uuidString(), replacement.displayName());
            return;
        }
    }
    // Inverts the time-of-flight relation t = shift + stretch · √mass. With a time of 5, a shift
    // of 1 and a stretch of 0.5 in matching units, the mass is (4 / 0.5)² = 64. A peak before the
    // shift is clamped to 0, since squaring a negative difference would give a false positive
    // mass. Without both calibration values the mass is 0 as well.
    const double mass = shift && stretch ? std::pow(std::max(line.timeAtPeak() - *shift, 0.0) / *stretch, 2) : 0;
    const double microseconds = line.timeAtPeak() * 1'000'000;
    logger()->error("unknown line type id {} @ {:f}ns {:f}u -> try to find match", unknown.uuidString(), microseconds,
                    mass);
    const auto match = library.lineType(mass, line.ionType(), false);
    if (!match) {
        logger()->error("Unmatched line type {} @ {:f}ns {:f}u", unknown.uuidString(), microseconds, mass);
        return;
    }
    // Recorded before the line is changed: if the database throws here, the line still has its old
    // uuid.
    if (database) Chemistry::setCompatible(*database, unknown, match->uuid);
    line.lineTypeUUID = match->uuid;
    logger()->info("unknown line type id {} @ {:f}u is matched by type {}", unknown.uuidString(), mass,
                   match->displayName());
}

} // namespace DovArerevid
