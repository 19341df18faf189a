#pragma once
// The value that names a chemical species everywhere in the chemistry library:
// an ordered list of formula tokens (shared Atom objects), the abundance of
// its isotopic composition among the isotopologues of its formula, a count,
// the descriptive string it was read from, and an identifier for lists.
// Copying a molecule shares its atoms; operations that must not disturb the
// source build new atoms. Equality is by composition (merged tokens), never
// by identifier; ordering is by mass.
//
// The descriptive string is the compact formula notation of the system:
// "NaOH", "H!L2!NO", "!U16!NO" (an isotope), "(H!L2!NO)!L2!NNa" (a group
// with a count), "Fe++" (degree of ionisation 2). Its reader never throws:
// every problem is logged and gives no token list.
//
// Keyed form: "id", "atoms", "abundance", "multiplicity", "string"; "id" may
// be missing (a new one is taken). Drag and drop: JSON under
// "com.tarvik.Chemistry.molecule".

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Chemistry/elements/Atom.hpp"
#include "Support/formatting/AttributedText.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/UUID.hpp"

namespace Chemistry {

class StructFormula;

class Molecule {
public:
    static constexpr std::string_view transferType = "com.tarvik.Chemistry.molecule";

    Support::UUID id;
    AtomList atoms;
    double abundance = 1.0;
    int64_t multiplicity = 1;
    std::string string;

    // The empty molecule.
    Molecule() = default;
    Molecule(std::optional<Support::UUID> id, AtomList atoms, double abundance, int64_t multiplicity,
             std::string string);
    static Molecule ofElement(const ElementRef& element);
    // The atom itself as the only token; the molecule takes its multiplicity.
    static Molecule ofAtom(const AtomRef& atom);
    // Tokens with their isotopologue abundance (logging off).
    static Molecule ofAtoms(AtomList atoms, double threshold);
    static Molecule ofDescriptiveString(std::string_view text, double threshold);
    static Molecule ofStructFormula(const StructFormula& formula, double threshold);

    void setAtoms(AtomList atoms, bool logging, double threshold);
    // Gives the degree of ionisation read, 1 when the text gave no tokens.
    int64_t setDescriptiveString(std::string_view text, bool logging, double threshold);
    void setStructFormula(const StructFormula& formula, bool logging, double threshold);
    void updateAbundance(bool logging, double threshold);

    // Editing and combining (the string is never rewritten).
    void append(const AtomRef& atom) { atoms.push_back(atom); }
    void append(const AtomList& list) { atoms.insert(atoms.end(), list.begin(), list.end()); }
    // index in 0 ... atoms.size(); anything beyond appends.
    void insert(const AtomRef& atom, size_t index);
    void insert(const AtomList& list, size_t index);
    void add(const Molecule& other) { *this += other; }
    Molecule& operator+=(const Molecule& other);
    Molecule& operator+=(const AtomRef& atom);
    Molecule& operator+=(const AtomList& list);
    friend Molecule operator+(Molecule a, const Molecule& b) { return a += b; }
    friend Molecule operator+(Molecule a, const AtomRef& atom) { return a += atom; }
    friend Molecule operator+(Molecule a, const AtomList& list) { return a += list; }

    double mass() const;
    int64_t nominalMass() const;
    int64_t numberOfAtoms() const;
    std::string formulaString() const;
    std::string formulaStringIDL() const;
    Support::AttributedText attributedString(const Support::AttributedText::Color& color, double fontSize) const;
    AtomList mergedAtoms() const { return Atom::mergedAtoms(atoms); }
    Molecule merged() const;
    std::string mergedFormulaString() const { return merged().formulaString(); }
    Molecule withoutIsotopes() const;
    std::string formulaStringWithoutIsotopes() const { return withoutIsotopes().formulaString(); }
    bool isSingleAtom() const { return atoms.size() == 1; }
    bool isCompound() const { return atoms.size() > 1; }
    bool isElement() const { return atoms.size() == 1 && multiplicity == 1; }
    ElementRef element() const;
    int64_t massNumber() const;
    int64_t neutronNumber() const;
    int64_t atomicNumber() const;
    std::optional<Element::M<CustomUnits::UnitMolarEnergy>> ionisationEnergy() const;
    bool hasIsotopologues() const;
    std::optional<std::string> jsonString() const;
    // "H₂O mass: 18.0152800u abundance: 1.0000000 multiplicity: 1"
    std::string description() const;

    // The share of this isotopic composition among the isotopologues of the
    // formula; 1.0 when there is nothing to compute. Worked out from the
    // molecule's own composition, without listing the isotopologues.
    double isotopologueAbundance(bool logging, double threshold) const;
    // How many isotopologues the formula has (closed form; saturates).
    int64_t numberOfIsotopologues() const;

    friend bool operator==(const Molecule& a, const Molecule& b);
    friend bool operator<(const Molecule& a, const Molecule& b) { return a.mass() < b.mass(); }
    friend bool operator<=(const Molecule& a, const Molecule& b) { return a.mass() <= b.mass(); }
    friend bool operator>(const Molecule& a, const Molecule& b) { return b.mass() < a.mass(); }
    friend bool operator>=(const Molecule& a, const Molecule& b) { return b.mass() <= a.mass(); }

    void encode(Support::Encoder& encoder) const;
    static Molecule decode(const Support::Decoder& decoder);

    // The largest multiplicity for which abundances are worked out (20).
    static int64_t isotopologueMultiplicityLimit();
    static void setIsotopologueMultiplicityLimit(int64_t limit);

    // The descriptive-string reader: tokens (none on failure) and the degree
    // of ionisation (1 for an empty text, 0 on failure).
    static std::pair<std::optional<AtomList>, int64_t> parseDescriptiveString(std::string_view text);
};

} // namespace Chemistry
