// Line types built from a molecule, from atoms or from a descriptive string;
// the built-in line types; labels, description and the isotopologue line types.
#include <cstdio>

#include "Chemistry/elements/Isotopologue.hpp"
#include "Chemistry/lines/LineType.hpp"

namespace Chemistry {

namespace {

// The uuid text must parse, because the result is dereferenced directly. The same id is passed as
// the type's own id and as its main isotopologue, so each type built here is its own main.
LineType builtIn(std::string_view formula, Support::IonType ion, std::string_view uuid) {
    const auto id = *Support::UUID::parse(uuid);
    return LineType::fromMolecule(Molecule::ofDescriptiveString(formula, 0), ion, id, id, true, 0.5);
}

} // namespace

// An empty molecule marks the structure as unknown and skips the mass range step, so margin has no
// effect then. An absent isMain or main leaves what the constructor set.
LineType LineType::fromMolecule(Molecule molecule, Support::IonType ion, std::optional<Support::UUID> id,
                                std::optional<Support::UUID> main, std::optional<bool> isMain, double margin) {
    LineType t(id);
    t.molecule = std::move(molecule);
    if (t.molecule.atoms.empty()) {
        t.unknownStructure = true;
    } else {
        // This first update comes before the mass range is adjusted, so adjustMassRange works on a
        // type whose mass has already been refreshed from the molecule.
        t.updateMassAndProperties(false, 0);
        t.adjustMassRange(margin);
    }
    t.ionType = ion;
    if (isMain) t.isMainIsotopologue = isMain;
    if (main) t.mainIsotopologue = main;
    // Runs again because the ion type and the main-isotopologue fields were assigned after the
    // first update; this pass sees the finished type.
    t.updateMassAndProperties(false, 0);
    return t;
}

// Differs from fromMolecule in leaving the atoms and the margin to setAtoms; the closing update
// again follows the ion type.
LineType LineType::fromAtoms(const AtomList& atoms, Support::IonType ion, std::optional<Support::UUID> id,
                             std::optional<Support::UUID> main, std::optional<bool> isMain, double margin) {
    LineType t(id);
    t.setAtoms(atoms, false, margin);
    t.ionType = ion;
    if (isMain) t.isMainIsotopologue = isMain;
    if (main) t.mainIsotopologue = main;
    t.updateMassAndProperties(false, 0);
    return t;
}

// Takes no main-isotopologue id, so that field stays as constructed. givenMass and margin are only
// passed on to applyDescriptiveString.
LineType LineType::fromDescriptiveString(std::string text, std::optional<double> givenMass, Support::IonType ion,
                                         std::optional<Support::UUID> id, std::optional<bool> isMain, double margin) {
    LineType t(id);
    t.isotopologue = false;
    if (isMain) t.isMainIsotopologue = isMain;
    t.unknownStructure = false;
    t.descriptiveString = std::move(text);
    t.applyDescriptiveString(false, givenMass, margin);
    // Assigned after the text has been applied, so the caller's ion type is the one that stays.
    t.ionType = ion;
    return t;
}

// The short name wins when there is one; otherwise the formula supplies the label, charge
// included.
std::string LineType::ionLabel() const { return shortName.empty() ? formulaWithCharge() : shortName + chargeSigns(); }

bool LineType::hasIsotopeAtoms() const { return !unknownStructure && molecule.hasIsotopologues(); }

// A type of unknown structure still yields one atom, a placeholder of type unknown named by the
// descriptive string, so callers need not handle an empty list for that case.
AtomList LineType::atoms() const {
    if (!unknownStructure) return molecule.atoms;
    return {Atom::make(descriptiveString, nullptr, 0, 1, AtomType::unknown)};
}

// The same buffer serves mass and abundance, so each number must be appended to the text before
// the next snprintf overwrites it.
std::string LineType::description() const {
    char number[64];
    std::string text = uuid.uuidString() + ":  ";
    if (unknownStructure) {
        std::snprintf(number, sizeof number, "%.2fu", mass);
        return text + descriptiveString + " (unknown structure) mass=" + number;
    }
    std::snprintf(number, sizeof number, "%.2fu", mass);
    text += formula() + " mass=" + number;
    if (hasIsotopeAtoms()) {
        // abundance is held as a fraction: 0.9976 is printed as 99.76%.
        std::snprintf(number, sizeof number, "%.2f", abundance * 100);
        text += std::string(" abundance=") + number + "%";
    }
    return text;
}

PlatformColor LineType::categoryColor() const { return MoleculeCategoryInfo::color(moleculeCategory); }

// Like the other built-in types below, this is a function-local static: built once on the first
// call, even with several threads calling, and returned by reference to one shared constant
// object.
const LineType& LineType::hydrogenCation() {
    static const LineType t = builtIn("!U1!NH", Support::IonType::cation, "C88B62E2-D0EC-4714-83E4-FDE4D05B6611");
    return t;
}
const LineType& LineType::hydrogenAnion() {
    static const LineType t = builtIn("!U1!NH", Support::IonType::anion, "8BB29E60-CE1C-4E8B-ABB6-94DD9501A296");
    return t;
}
const LineType& LineType::water() {
    static const LineType t =
        builtIn("!U1!NH!L2!N!U16!NO", Support::IonType::cation, "6A3E2450-645E-4746-B6C2-E7E0AA7A9D14");
    return t;
}
// Built from plain text instead of a marked-up formula, and with neither a fixed id nor a main
// flag passed in.
const LineType& LineType::sodiumHydroxide() {
    static const LineType t = fromDescriptiveString("NaOH", std::nullopt, Support::IonType::cation, std::nullopt,
                                                    std::nullopt, 0.5);
    return t;
}
// Also built from plain text, but with a fixed id; no main isotopologue is set, unlike the types
// that go through builtIn.
const LineType& LineType::hydroxyl() {
    static const LineType t = fromDescriptiveString("OH", std::nullopt, Support::IonType::cation,
                                                    *Support::UUID::parse("EBF9850F-5109-4DBE-9847-1EDF96EBC843"),
                                                    std::nullopt, 0.5);
    return t;
}
const LineType& LineType::carbon12() {
    static const LineType t = builtIn("!U12!NC", Support::IonType::cation, "5F016FED-3863-4551-BD24-1AD458A34A61");
    return t;
}
const LineType& LineType::oxygen16() {
    static const LineType t = builtIn("!U16!NO", Support::IonType::cation, "A1C1A736-7101-4151-ADAE-C4ED7369CD41");
    return t;
}
const LineType& LineType::sodium23() {
    static const LineType t = builtIn("!U23!NNa", Support::IonType::cation, "E02B40F0-46CE-44FC-A601-EF72698ECCFF");
    return t;
}
const LineType& LineType::potassium39() {
    static const LineType t = builtIn("!U39!NK", Support::IonType::cation, "7A0DA327-C9C3-4FAF-A858-949B18838F0B");
    return t;
}
const LineType& LineType::rhodium103() {
    static const LineType t = builtIn("!U103!NRh", Support::IonType::cation, "5DE11A46-F235-4D65-B236-AB4C6E83AA0F");
    return t;
}

// Atoms are merged before the isotopologues are enumerated, and this type serves as the template
// whose names and ion data the results take over. The threshold is passed through, and nullopt
// means that no list could be produced.
std::optional<std::vector<LineType>> LineType::isotopologues(double threshold) const {
    return Isotopologue(Atom::mergedAtoms(molecule.atoms)).lineTypes(this, false, false, threshold);
}

// Builds one line type per enumerated molecule, in the list's order. A missing molecule list gives
// nullopt, whereas an empty one gives an empty vector, so callers can tell the two apart.
std::optional<std::vector<LineType>> Isotopologue::lineTypes(const LineType* templateType, bool isotopesOnly,
                                                             bool logging, double threshold) const {
    const auto list = molecules(isotopesOnly, logging, brother, threshold);
    if (!list) return std::nullopt;
    std::vector<LineType> result;
    result.reserve(list->size());
    for (const auto& molecule : *list) {
        LineType t;
        t.molecule = molecule;
        if (molecule.atoms.empty()) {
            t.unknownStructure = true;
        } else {
            t.updateMassAndProperties(false, 0);
            t.adjustMassRange(0.5);
        }
        // A provisional value: it stays only when there is no template, since the loop below
        // overwrites it with the template's ion type.
        t.ionType = Support::IonType::cation;
        t.updateMassAndProperties(false, 0);
        result.push_back(std::move(t));
    }
    // Copies only descriptive texts and ion data. Molecule, mass and mass range remain those
    // computed for each isotopologue, so the results share the template's names but differ in
    // mass. A null template skips the step.
    if (templateType)
        for (auto& t : result) {
            t.iuapacName = templateType->iuapacName;
            t.pubChem = templateType->pubChem;
            t.shortName = templateType->shortName;
            t.note = templateType->note;
            t.source = templateType->source;
            t.ionType = templateType->ionType;
            t.degreeOfIonisation = templateType->degreeOfIonisation;
        }
    return result;
}

} // namespace Chemistry
