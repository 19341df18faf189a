// The queries of a line catalog (by formula, by mass, membership) and the
// natural-element line types derived from its isotope line types.
#include <algorithm>
#include <cmath>
#include <functional>

#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Chemistry/elements/StructFormula.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/formatting/CanonicalText.hpp"

namespace Chemistry {

namespace {

// Answers questions about a line catalog by formula, mass or UUID, and builds line types from
// symbols and structures. The queries that take an ion type copy the items, narrow the copy to
// that type unless all are wanted, and search it, so their results are values apart from the
// catalog. The mass queries share one search and differ only in what counts as better. The
// natural-element derivation collects elements from single-atom line types and keeps those with at
// least two isotope line types in the catalog.
std::vector<LineType> considered(std::vector<LineType> items, Support::IonType ionType, bool all) {
    if (!all) std::erase_if(items, [&](const LineType& t) { return t.ionType != ionType; });
    return items;
}

bool windowHolds(const LineType& t, double mass) {
    if (std::isnan(mass)) return false;
    if (t.massRange.size() != 3) return mass == 0;
    return t.massRange[0] <= mass && mass <= t.massRange[2];
}

// The first candidate whose window holds the mass, replaced only by a strictly better one.
std::optional<LineType> best(const std::vector<LineType>& items, double mass,
                             const std::function<bool(const LineType&, const LineType&)>& better) {
    // Points into items, which outlives the search; the value is copied on return. With weights 1,
    // 3, 3 and a comparison by weight, the second is returned, since the third is not strictly
    // greater.
    const LineType* found = nullptr;
    for (const auto& t : items)
        if (windowHolds(t, mass) && (!found || better(t, *found))) found = &t;
    if (!found) return std::nullopt;
    return *found;
}

} // namespace

std::vector<LineType> LineTypeLibrary::lineTypes(Support::IonType ionType, bool allIonTypes) const {
    return considered(catalogItems(), ionType, allIonTypes);
}

std::vector<std::string> LineTypeLibrary::lineTypeNames(Support::IonType ionType, bool allIonTypes) const {
    std::vector<std::string> names;
    for (const auto& t : lineTypes(ionType, allIonTypes)) names.push_back(t.displayName());
    return names;
}

std::vector<std::string> LineTypeLibrary::ionNames(Support::IonType ionType, bool allIonTypes) const {
    std::vector<std::string> names;
    for (const auto& t : lineTypes(ionType, allIonTypes)) names.push_back(t.ionLabel());
    return names;
}

bool LineTypeLibrary::contains(const std::optional<Support::UUID>& uuid, const std::vector<LineType>& lineTypes) {
    if (!uuid) return false;
    return std::any_of(lineTypes.begin(), lineTypes.end(), [&](const LineType& t) { return t.uuid == *uuid; });
}

bool LineTypeLibrary::contains(const LineType* lineType) const {
    return lineType && contains(lineType->uuid, catalogItems());
}

// The position holds for the list as it is during the call; a later setCatalogItems can shift it.
std::optional<size_t> LineTypeLibrary::index(const LineType* lineType) const {
    if (!lineType) return std::nullopt;
    return firstIndex(catalogItems(), lineType->uuid);
}

// Two passes, so a line type's own formula wins over an alternative anywhere in the list: if the
// first line type has the wanted text as an alternative and the third as its formula, the third is
// returned.
std::optional<LineType> LineTypeLibrary::lineType(std::string_view formula, const std::vector<LineType>& lineTypes) {
    const Support::CanonicalText wanted(formula);
    for (const auto& t : lineTypes)
        if (wanted.matches(t.formula())) return t;
    for (const auto& t : lineTypes) {
        if (!t.alternatives) continue;
        for (const auto& alternative : *t.alternatives)
            if (wanted.matches(alternative.formulaString())) return t;
    }
    return std::nullopt;
}

std::optional<LineType> LineTypeLibrary::lineType(std::string_view formula, Support::IonType ionType,
                                                  bool allIonTypes) const {
    return lineType(formula, lineTypes(ionType, allIonTypes));
}

// Unlike lineType, does not look at alternative molecules.
std::optional<LineType> LineTypeLibrary::exactLineType(std::string_view formula, Support::IonType ionType,
                                                       bool allIonTypes) const {
    const Support::CanonicalText wanted(formula);
    for (const auto& t : lineTypes(ionType, allIonTypes))
        if (wanted.matches(t.formula())) return t;
    return std::nullopt;
}

std::optional<LineType> LineTypeLibrary::lineType(double mass, Support::IonType ionType, bool allIonTypes) const {
    return best(lineTypes(ionType, allIonTypes), mass,
                [](const LineType& candidate, const LineType& found) { return candidate.weight > found.weight; });
}

// For a mass of 100.2, line types at 100.0 and 100.3 lie about 0.2 and 0.1 away, so the second
// wins if both windows hold the mass; weights play no part.
std::optional<LineType> LineTypeLibrary::closestLineType(double mass, Support::IonType ionType, bool allIonTypes) const {
    return best(lineTypes(ionType, allIonTypes), mass, [mass](const LineType& candidate, const LineType& found) {
        return std::abs(candidate.mass - mass) < std::abs(found.mass - mass);
    });
}

LineType LineType::fromStructFormula(const StructFormula& formula, std::string descriptiveString) {
    LineType t = fromMolecule(Molecule::ofStructFormula(formula, 0), Support::IonType::cation, std::nullopt,
                              std::nullopt, std::nullopt, 0.5);
    t.descriptiveString = std::move(descriptiveString);
    return t;
}

LineType LineType::fromParsing(std::string_view text, std::string descriptiveString, std::optional<double> mass) {
    LineType t = fromDescriptiveString(std::string(text), mass, Support::IonType::cation, std::nullopt, std::nullopt, 0.5);
    t.descriptiveString = std::move(descriptiveString);
    return t;
}

// The cases run in order: a given atomic number, then parsing when there is no mass number, then
// an element found by its symbol, then the catalog's line types of the same nominal mass. The
// library is required even in the cases that do not search it, and "?" gives nothing.
std::optional<LineType> LineType::lineType(std::string_view symbol, int64_t atomicNumber, int64_t massNumber,
                                           const LineTypeLibrary* library, double mass) {
    if (!library || symbol == "?") return std::nullopt;
    // The neutron count is the mass number less z: mass number 13 with z 6 passes 7.
    const auto fromStructure = [&](int64_t z) {
        StructFormula formula;
        int64_t degree = 0;
        formula.build(symbol, z, massNumber - z, true, degree);
        return fromStructFormula(formula, std::string(symbol));
    };
    if (atomicNumber >= 1) return fromStructure(atomicNumber);
    if (massNumber < 1) return fromParsing(symbol, std::string(symbol), mass);
    if (const auto z = Element::atomicNumberOf(symbol)) return fromStructure(*z);
    std::vector<LineType> candidates;
    std::string found;
    for (const auto& t : library->catalogItems()) {
        if (t.unknownStructure || t.molecule.nominalMass() != massNumber) continue;
        found += t.formula() + "(" + std::to_string(t.molecule.nominalMass()) + ") ";
        // Copied because the list iterated here is a temporary that ends with the loop, while
        // nearest later points into candidates.
        candidates.push_back(t);
    }
    Support::namedLogger<"Chemistry">()->debug("{} a: {} found: {}", symbol, massNumber, found);
    if (candidates.empty()) return fromParsing(symbol, std::string(symbol), mass);
    const LineType* nearest = &candidates.front();
    for (const auto& t : candidates)
        if (std::abs(t.mass - mass) < std::abs(nearest->mass - mass)) nearest = &t;
    LineType result = *nearest;
    result.descriptiveString = std::string(symbol);
    return result;
}

// Builds a one-atom cation line type for each isotope and collects the catalog items equal to it,
// so this pattern must be set up in full before the comparison.
std::vector<LineType> LineTypeLibrary::existingIsotopeLineTypes(const Element& element) const {
    std::vector<LineType> result;
    const auto shared = Element::element(element.atomicNumber);
    for (const auto& isotope : element.isotopes) {
        LineType isotopeType;
        isotopeType.molecule.atoms = {Atom::ofMassNumber(shared, isotope.massNumber(), 1)};
        isotopeType.molecule.abundance = isotopeType.molecule.isotopologueAbundance(false, 0);
        isotopeType.unknownStructure = false;
        isotopeType.updateMassAndProperties(false, 0);
        isotopeType.adjustMassRange(0.5);
        isotopeType.ionType = Support::IonType::cation;
        // Repeated because the ion type was set after the first calculation.
        isotopeType.updateMassAndProperties(false, 0);
        for (const auto& item : catalogItems())
            if (item == isotopeType) result.push_back(item);
    }
    return result;
}

std::optional<std::vector<LineType>> LineTypeLibrary::naturalElementLineTypes() const {
    const auto items = catalogItems();
    if (items.empty()) return std::nullopt;
    std::vector<ElementRef> elements;
    for (const auto& t : items) {
        if (t.unknownStructure || t.molecule.atoms.size() != 1) continue;
        const auto element = t.molecule.atoms.front()->element();
        if (!element || element->isotopes.size() < 2) continue;
        // Two isotope line types of one element, such as mass numbers 63 and 65 of copper, must
        // give one entry, or the natural line type would be made twice.
        const bool seen = std::any_of(elements.begin(), elements.end(),
                                      [&](const ElementRef& e) { return e->atomicNumber == element->atomicNumber; });
        if (!seen) elements.push_back(element);
    }
    std::vector<LineType> result;
    for (const auto& element : elements) {
        if (existingIsotopeLineTypes(*element).size() < 2) continue;
        LineType natural;
        natural.molecule = Molecule(std::nullopt, {Atom::ofElement(element)}, 1.0, 1, "");
        natural.updateMassAndProperties(false, 0);
        natural.adjustMassRange(0.5);
        natural.ionType = Support::IonType::cation;
        natural.updateMassAndProperties(false, 0);
        result.push_back(std::move(natural));
    }
    // An empty result is reported as no value, as for an empty catalog.
    if (result.empty()) return std::nullopt;
    return result;
}

} // namespace Chemistry
