/*
 * Turns loose knowledge about a line's species into a line-type uuid. A name with numbers is
 * either built into a type and matched by formula, or matched by nucleon number and mass. A built
 * type that nothing matches is parked in the line's container, from where resolvePendingLineType
 * later takes it to the catalog. The uuid is thus the settled result and the container the state
 * between the two steps.
 */
#include "DovArerevid/assignment/Line+LineType.hpp"

#include <cmath>
#include <exception>
#include <vector>

#include "Chemistry/elements/Element.hpp"
#include "Chemistry/elements/StructFormula.hpp"
#include "Support/core/errors/Logging.hpp"

namespace DovArerevid {

namespace {

std::shared_ptr<spdlog::logger> logger() {
    static const auto shared = Support::namedLogger<"com.tarvik.DovArerevidInfo.Line+LineType">();
    return shared;
}

// The look-up by uuid, a failure counting as none.
std::optional<Chemistry::LineType> lookUp(const std::optional<Support::UUID>& uuid) {
    // With this, an absent uuid and a failed look-up look the same to the caller, which then
    // leaves the line unassigned.
    if (!uuid) return std::nullopt;
    try {
        return Chemistry::LineType::lineType(*uuid);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A type built from the structural formula has a new uuid nobody knows: it is
// linked through the catalog's or the preloaded type of its formula, and
// otherwise held for a later resolution.
void assignBuiltType(Line& line, std::string_view name, int64_t z, int64_t a,
                     const Chemistry::LineTypeLibrary* library) {
    Chemistry::StructFormula formula;
    int64_t degree = 0;
    // The third argument is the mass number less the atomic number: z = 92 and a = 238 give 146.
    formula.build(name, z, a - z, true, degree);
    const Chemistry::LineType built =
        Chemistry::LineType::fromMolecule(Chemistry::Molecule::ofStructFormula(formula, 0), line.ionType(),
                                          std::nullopt, std::nullopt, std::nullopt, 0.5);
    std::optional<Chemistry::LineType> known;
    if (library) known = library->lineType(built.formula(), built.ionType, false);
    // The catalog is asked first, so its type wins when both sources know the formula. Both
    // searches also require the line's ion type.
    if (!known) known = Chemistry::LineType::preloadedLineType(built.molecule, built.ionType, false);
    if (known) {
        line.lineTypeUUID = known->uuid;
    } else {
        line.lineTypeUUID.reset();
        line.setLineTypeContainer(built);
    }
}

} // namespace

void assignLineType(Line& line, std::string_view name, int64_t z, int64_t a, double mass,
                    const Chemistry::LineTypeLibrary* library) {
    if (name == "?") {
        line.lineTypeUUID.reset();
        return;
    }
    // The cases run from the most to the least specific. A given atomic number decides alone;
    // without one a mass number is required, and the name is tried as an element symbol before the
    // catalog is searched by nucleon number.
    if (z >= 1) {
        assignBuiltType(line, name, z, a, library);
    } else if (a < 1) {
        line.lineTypeUUID.reset();
    } else if (const auto element = Chemistry::Element::atomicNumberOf(name)) {
        assignBuiltType(line, name, *element, a, library);
    } else {
        line.lineTypeUUID.reset();
        if (library) {
            std::optional<Chemistry::LineType> nearest;
            for (const auto& type : library->catalogItems()) {
                if (type.nominalMass() != a) continue;
                // The strict comparison keeps the earlier catalog entry on a tie. For a mass of
                // 28.0, types at 27.9 and 28.2 are 0.1 and 0.2 away, so the first is kept.
                if (!nearest || std::abs(type.mass - mass) < std::abs(nearest->mass - mass)) nearest = type;
            }
            if (nearest) line.lineTypeUUID = nearest->uuid;
        }
    }
    // A uuid from the catalog is not yet proof that the look-up by uuid knows it, so each branch
    // ends in this check and an unresolved uuid is removed.
    if (const auto found = lookUp(line.lineTypeUUID))
        line.lineTypeUUID = found->uuid;
    else
        line.lineTypeUUID.reset();
    const auto now = lookUp(line.lineTypeUUID);
    logger()->info(" {} -> {}", name, now ? now->formula() : std::string("?"));
}

void assignLineType(Line& line, const std::optional<Chemistry::LineType>& matching,
                    const Chemistry::LineTypeLibrary& library) {
    if (!matching) return;
    const std::string formula = matching->formula();
    if (const auto found = library.lineType(formula, matching->ionType, false)) {
        line.lineTypeUUID = found->uuid;
        logger()->debug("Found type {} in library -> id: {}", formula, found->uuid.uuidString());
        if (!Chemistry::LineType::lineType(found->uuid))
            logger()->error(" {} is not in the data base!", matching->displayName());
        return;
    }
    logger()->error(" Did not find type {} in current library!", formula);
    (void)Chemistry::LineType::libraryLineType(*matching, library.name(), library.identifier());
}

// The sources are tried in order of certainty, and a uuid already present is never replaced. A
// held type ends the search even if the catalog lacks it: the nearest mass is not tried as a
// substitute.
void resolvePendingLineType(Line& line, const MassSpectrum* spectrum, const Chemistry::LineTypeLibrary& library) {
    if (line.lineTypeUUID) return;
    if (const auto held = line.lineTypeContainer()) {
        assignLineType(line, held, library);
        return;
    }
    // An index of -1 marks a line without a provisional type, which must stay unassigned instead
    // of receiving whatever type lies nearest.
    if (line.lineTypeID == -1) return;
    const double mass = line.mass(spectrum);
    const auto nearest = library.closestLineType(mass, Support::IonType::cation, true);
    line.lineTypeUUID = nearest ? std::optional(nearest->uuid) : std::nullopt;
}

} // namespace DovArerevid
