#pragma once
// One token of a chemical formula: a plain atom of an element (standard
// atomic weight), an isotope atom (a mass number), the opening or closing
// delimiter of a group (the closing one carries the group's count), or a
// token that names no element. A shared object: every molecule and list that
// holds it sees a change made through any holder. Each stored field is its
// own Support::Synchronized value, so one read or write is atomic; a sequence
// of them is not.
//
// Keyed form (molecules, catalog archives, database values, drag and drop
// as JSON under "com.tarvik.Chemistry.atom"): "string", "element" (the
// symbol, or null), "massNumber", "multiplicity", "type" (raw value 0 to 6),
// "moleculeMass" and "moleculeAbundance" (or null), in that order.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Chemistry/elements/Element.hpp"
#include "Support/formatting/AttributedText.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/concurrency/Synchronized.hpp"

namespace Chemistry {

enum class AtomType {
    leftDelimiter = 0,
    rightDelimiter = 1,
    leftIsotopeMoleculeDelimiter = 2,
    rightIsotopeMoleculeDelimiter = 3,
    atom = 4,
    isotope = 5,
    unknown = 6
};

class Atom;
using AtomRef = std::shared_ptr<Atom>;
using AtomList = std::vector<AtomRef>;

class Atom {
public:
    static constexpr std::string_view transferType = "com.tarvik.Chemistry.atom";

    // An empty unknown token.
    Atom() = default;
    // Every field as given.
    Atom(std::string string, ElementRef element, int64_t massNumber, int64_t multiplicity, AtomType type,
         std::optional<double> moleculeMass = std::nullopt, std::optional<double> moleculeAbundance = std::nullopt);
    Atom(const Atom&) = delete;
    Atom& operator=(const Atom&) = delete;

    static AtomRef make() { return std::make_shared<Atom>(); }
    static AtomRef make(std::string string, ElementRef element, int64_t massNumber, int64_t multiplicity,
                        AtomType type, std::optional<double> moleculeMass = std::nullopt,
                        std::optional<double> moleculeAbundance = std::nullopt) {
        return std::make_shared<Atom>(std::move(string), std::move(element), massNumber, multiplicity, type,
                                      moleculeMass, moleculeAbundance);
    }
    // A plain atom named after the element.
    static AtomRef ofElement(const ElementRef& element);
    // An isotope atom of the given isotope.
    static AtomRef ofIsotope(const ElementRef& element, const Isotope& isotope, int64_t multiplicity);
    // An isotope atom by mass number (through fromText with the element's symbol).
    static AtomRef ofMassNumber(const ElementRef& element, int64_t massNumber, int64_t multiplicity);
    static AtomRef ofType(AtomType type, int64_t multiplicity);
    // The single-token reader: "(", ")", a symbol or a display token ("¹³C₂").
    static AtomRef fromDisplayToken(std::string_view text);
    // The text constructor: atom and isotope tokens look their text up as a
    // symbol and become unknown when no element has it.
    static AtomRef fromText(std::string string, int64_t massNumber, int64_t multiplicity, AtomType type,
                            std::optional<double> moleculeMass = std::nullopt,
                            std::optional<double> moleculeAbundance = std::nullopt);

    AtomType type() const { return type_.read(); }
    void setType(AtomType value) { type_.write(value); }
    std::string string() const { return string_.read(); }
    void setString(std::string value) { string_.write(std::move(value)); }
    ElementRef element() const { return element_.read(); }
    void setElement(ElementRef value) { element_.write(std::move(value)); }
    int64_t massNumber() const { return massNumber_.read(); }
    void setMassNumberValue(int64_t value) { massNumber_.write(value); }
    int64_t multiplicity() const { return multiplicity_.read(); }
    void setMultiplicityValue(int64_t value) { multiplicity_.write(value); }
    std::optional<double> moleculeMass() const { return moleculeMass_.read(); }
    void setMoleculeMass(std::optional<double> value) { moleculeMass_.write(value); }
    std::optional<double> moleculeAbundance() const { return moleculeAbundance_.read(); }
    void setMoleculeAbundance(std::optional<double> value) { moleculeAbundance_.write(value); }

    int64_t neutronNumber() const;
    int64_t atomicNumber() const;
    std::optional<Element::M<CustomUnits::UnitMolarEnergy>> ionisationEnergy() const;
    double mass() const;
    double abundance() const;
    std::string displayString() const;
    std::string description() const { return displayString(); }
    std::string descriptiveString() const;
    Support::AttributedText attributedString(const Support::AttributedText::Color& color, double fontSize) const;

    // Whether an isotope token's mass number names an isotope of its element;
    // with `fix`, a wrong one is repaired from the token's text.
    bool checkMassNumber(bool fix);
    // Sets the multiplicity; gives the same atom.
    static const AtomRef& setMultiplicity(const AtomRef& atom, int64_t multiplicity);
    // A new atom with the fields copied; an isotope becomes a plain atom.
    AtomRef withoutIsotope() const;
    bool isSameSpecies(const Atom& other) const;

    // The copy protocol.
    void update(const Atom& other);
    AtomRef copy() const;

    // Type, mass number, multiplicity and element (by atomic number).
    friend bool operator==(const Atom& a, const Atom& b);
    size_t hashValue() const;

    void encode(Support::Encoder& encoder) const;
    static AtomRef decode(const Support::Decoder& decoder);

    // Groups expanded, like atoms combined, sorted by mass number; new atoms.
    static AtomList mergedAtoms(const AtomList& atoms);
    // One isotope token per element with the element's total multiplicity.
    static std::optional<AtomList> atomsByElement(const std::optional<AtomList>& atoms);
    // (letters, superscript number, subscript number).
    static std::tuple<std::string, std::optional<int64_t>, std::optional<int64_t>> parseDisplayString(
        std::string_view text);

private:
    Support::Synchronized<AtomType> type_{AtomType::unknown};
    Support::Synchronized<std::string> string_;
    Support::Synchronized<ElementRef> element_;
    Support::Synchronized<int64_t> massNumber_{0};
    Support::Synchronized<int64_t> multiplicity_{1};
    Support::Synchronized<std::optional<double>> moleculeMass_;
    Support::Synchronized<std::optional<double>> moleculeAbundance_;
};

bool isLeftDelimiter(AtomType type);
bool isRightDelimiter(AtomType type);
inline bool isCounted(AtomType type) { return type == AtomType::atom || type == AtomType::isotope; }

} // namespace Chemistry

template <>
struct Support::EnumTable<Chemistry::AtomType> {
    using E = Chemistry::AtomType;
    static constexpr std::string_view name = "AtomType";
    static constexpr std::array<EnumEntry<E, int64_t>, 7> entries{{
        {E::leftDelimiter, 0, "Left delimiter"},
        {E::rightDelimiter, 1, "Right delimiter"},
        {E::leftIsotopeMoleculeDelimiter, 2, "Left isotope delimiter"},
        {E::rightIsotopeMoleculeDelimiter, 3, "Right isotope delimiter"},
        {E::atom, 4, "Atom"},
        {E::isotope, 5, "Isotope"},
        {E::unknown, 6, "Unknown"},
    }};
};

template <>
struct Support::Coding<Chemistry::AtomRef> {
    static void encode(Encoder& encoder, const Chemistry::AtomRef& atom) { atom->encode(encoder); }
    static Chemistry::AtomRef decode(const Decoder& decoder) { return Chemistry::Atom::decode(decoder); }
};
