/*
 * Models one token of a chemical formula: an atom, an isotope, a delimiter or a piece of unknown
 * text. The type decides which fields matter, so most methods branch on it before they use the
 * element, mass number or multiplicity. Tokens are built from elements or from text, give their
 * mass and abundance, and are rendered as plain, marked-up or attributed text. The list functions
 * sum up whole formulas; merging changes multiplicities in place and therefore works on copies, as
 * tokens are held by reference. Count arithmetic saturates instead of overflowing.
 */
#include "Chemistry/elements/Atom.hpp"

#include <algorithm>
#include <cmath>

#include "Chemistry/elements/Arithmetic.hpp"
#include "Chemistry/elements/FormulaText.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/formatting/ScriptDigits.hpp"

namespace Chemistry {

namespace {

constexpr auto log = Support::namedLogger<"Chemistry">;

// Compares elements by value, not by pointer. Two missing elements count as the same, a missing
// and a present one as different, and neither case dereferences null.
bool sameElement(const ElementRef& a, const ElementRef& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

// A count below 2 has no suffix, which covers 1 as well as zero and negative counts. A count of 3
// gives "!L3!N" in the descriptive form and a subscript 3 otherwise.
std::string countSuffix(int64_t multiplicity, bool descriptive) {
    if (multiplicity < 2) return "";
    return descriptive ? "!L" + std::to_string(multiplicity) + "!N" : Support::subscriptString(multiplicity);
}

} // namespace

bool isLeftDelimiter(AtomType type) {
    return type == AtomType::leftDelimiter || type == AtomType::leftIsotopeMoleculeDelimiter;
}
bool isRightDelimiter(AtomType type) {
    return type == AtomType::rightDelimiter || type == AtomType::rightIsotopeMoleculeDelimiter;
}

Atom::Atom(std::string string, ElementRef element, int64_t massNumber, int64_t multiplicity, AtomType type,
           std::optional<double> moleculeMass, std::optional<double> moleculeAbundance)
    : type_(type), string_(std::move(string)), element_(std::move(element)), massNumber_(massNumber),
      multiplicity_(multiplicity), moleculeMass_(moleculeMass), moleculeAbundance_(moleculeAbundance) {}

// Stores the element's name as the text, whereas ofMassNumber stores its symbol. Equality ignores
// the text, so that difference does not make two atoms unequal. Mass number 0 stands for "no
// particular isotope".
AtomRef Atom::ofElement(const ElementRef& element) {
    return make(element ? element->name : "", element, 0, 1, AtomType::atom);
}

AtomRef Atom::ofIsotope(const ElementRef& element, const Isotope& isotope, int64_t multiplicity) {
    // The mass number is protons plus neutrons: carbon with 6 and 7 gives 13. neutronNumber
    // reverses this.
    return make(element ? element->name : "", element, saturatingAdd(isotope.atomicNumber, isotope.neutronNumber),
                multiplicity, AtomType::isotope);
}

AtomRef Atom::ofMassNumber(const ElementRef& element, int64_t massNumber, int64_t multiplicity) {
    // Passes through fromText, which looks the element up again by its symbol; if that look-up
    // fails, the result is of unknown type rather than an isotope.
    return fromText(element ? element->symbol : "", massNumber, multiplicity, AtomType::isotope);
}

AtomRef Atom::ofType(AtomType type, int64_t multiplicity) { return make("", nullptr, 0, multiplicity, type); }

// Starts from an unknown token with count 1 and refines it as parts are recognised. A superscript
// 13, "C" and a subscript 2 give an isotope of carbon with mass number 13 and multiplicity 2;
// without the superscript it is a plain atom. Letters that name no element leave the token
// unknown, with its text intact.
AtomRef Atom::fromDisplayToken(std::string_view text) {
    auto atom = make(std::string(text), nullptr, 0, 1, AtomType::unknown);
    if (text == "(") {
        atom->setType(AtomType::leftDelimiter);
        return atom;
    }
    if (text == ")") {
        atom->setType(AtomType::rightDelimiter);
        return atom;
    }
    const auto [letters, massNumber, multiplicity] = parseDisplayString(text);
    auto element = Element::element(std::optional<std::string_view>(letters));
    if (!element) return atom;
    atom->setElement(element);
    atom->setType(AtomType::atom);
    if (massNumber) {
        atom->setMassNumberValue(*massNumber);
        atom->setType(AtomType::isotope);
    }
    if (multiplicity) atom->setMultiplicityValue(*multiplicity);
    return atom;
}

AtomRef Atom::fromText(std::string string, int64_t massNumber, int64_t multiplicity, AtomType type,
                       std::optional<double> moleculeMass, std::optional<double> moleculeAbundance) {
    auto atom = make(std::move(string), nullptr, massNumber, multiplicity, type, moleculeMass, moleculeAbundance);
    // Counted types need an element, so a text that names none turns the token into an unknown
    // one. Its text, numbers and molecule values are kept. Other types, such as delimiters, skip
    // the look-up.
    if (isCounted(type)) {
        if (auto element = Element::element(std::optional<std::string_view>(atom->string())))
            atom->setElement(element);
        else
            atom->setType(AtomType::unknown);
    }
    return atom;
}

int64_t Atom::neutronNumber() const {
    auto e = element();
    if (type() != AtomType::isotope || !e) return 0;
    // For an isotope of carbon with mass number 13 this is 13 - 6 = 7. The result can be negative
    // when the mass number is too small; the isotope look-ups then have to find no match.
    return saturatingSubtract(massNumber(), e->atomicNumber);
}

int64_t Atom::atomicNumber() const {
    const AtomType t = type();
    if (t == AtomType::leftDelimiter || t == AtomType::rightDelimiter) return 0;
    auto e = element();
    return e ? e->atomicNumber : 0;
}

std::optional<Element::M<CustomUnits::UnitMolarEnergy>> Atom::ionisationEnergy() const {
    const AtomType t = type();
    if (t == AtomType::leftDelimiter || t == AtomType::rightDelimiter) return std::nullopt;
    auto e = element();
    if (!e) return std::nullopt;
    return e->ionisationEnergy;
}

// Gives the mass of all the atoms the token stands for, not of one: the atomic weight or isotopic
// mass times the multiplicity. An isotope its element does not list gives 0, as do delimiters and
// unknown text.
double Atom::mass() const {
    const AtomType t = type();
    auto e = element();
    if (!e) return 0.0;
    const double count = double(multiplicity());
    if (t == AtomType::atom) return e->atomicWeight * count;
    if (t == AtomType::isotope) {
        auto found = e->isotope(neutronNumber());
        return found ? found->isotopicMass * count : 0.0;
    }
    return 0.0;
}

double Atom::abundance() const {
    const AtomType t = type();
    if (t == AtomType::atom) return 1.0;
    if (t != AtomType::isotope) return 0.0;
    auto e = element();
    const auto found = e ? Chemistry::isotope(e->isotopes, neutronNumber()) : std::nullopt;
    // The chance that all the atoms are this isotope: an abundance of 0.5 with multiplicity 2
    // gives 0.25. An unlisted isotope counts as 0, but with multiplicity 0 the power is 1 even
    // then.
    return std::pow(found ? found->abundance : 0.0, double(multiplicity()));
}

// Puts the mass number before the symbol and the count after it, in script digits, which is the
// notation parseDisplayString reads back. Unknown tokens return their text unchanged, and the
// isotope-molecule delimiters leave no trace in the output.
std::string Atom::displayString() const {
    const AtomType t = type();
    switch (t) {
    case AtomType::leftDelimiter: return "(";
    case AtomType::rightDelimiter: return ")" + countSuffix(multiplicity(), false);
    case AtomType::leftIsotopeMoleculeDelimiter:
    case AtomType::rightIsotopeMoleculeDelimiter: return "";
    case AtomType::unknown: return string();
    case AtomType::atom:
    case AtomType::isotope: {
        auto e = element();
        if (!e) return "?";
        std::string text = t == AtomType::isotope ? Support::superscriptString(massNumber()) : "";
        return text + e->symbol + countSuffix(multiplicity(), false);
    }
    }
    return "";
}

// Follows the same layout as displayString with markup in place of script digits: carbon with mass
// number 13 and count 2 becomes "!U13!NC!L2!N". A change to one layout usually belongs in the
// other and in attributedString too.
std::string Atom::descriptiveString() const {
    const AtomType t = type();
    switch (t) {
    case AtomType::leftDelimiter: return "(";
    case AtomType::rightDelimiter: return ")" + countSuffix(multiplicity(), true);
    case AtomType::leftIsotopeMoleculeDelimiter:
    case AtomType::rightIsotopeMoleculeDelimiter: return "";
    case AtomType::unknown: return string();
    case AtomType::atom:
    case AtomType::isotope: {
        auto e = element();
        if (!e) return "?";
        std::string text = t == AtomType::isotope ? "!U" + std::to_string(massNumber()) + "!N" : "";
        return text + e->symbol + countSuffix(multiplicity(), true);
    }
    }
    return "";
}

Support::AttributedText Atom::attributedString(const Support::AttributedText::Color& color, double fontSize) const {
    using Support::plainAttributedText;
    Support::AttributedText text;
    const AtomType t = type();
    const int64_t count = multiplicity();
    // Uses the same threshold as countSuffix, so a count of 1 stays unwritten in all three
    // renderings.
    const auto appendCount = [&] {
        if (count >= 2) text += Support::subscriptAttributedText(std::to_string(count), color, fontSize);
    };
    switch (t) {
    case AtomType::leftDelimiter: text += plainAttributedText("(", color, fontSize); break;
    case AtomType::rightDelimiter:
        text += plainAttributedText(")", color, fontSize);
        appendCount();
        break;
    case AtomType::leftIsotopeMoleculeDelimiter:
    case AtomType::rightIsotopeMoleculeDelimiter: break;
    case AtomType::unknown: text += plainAttributedText(string(), color, fontSize); break;
    case AtomType::atom:
    case AtomType::isotope: {
        auto e = element();
        if (!e) {
            text += plainAttributedText("?", color, fontSize);
            break;
        }
        if (t == AtomType::isotope)
            text += Support::superscriptAttributedText(std::to_string(massNumber()), color, fontSize);
        text += plainAttributedText(e->symbol, color, fontSize);
        appendCount();
        break;
    }
    }
    return text;
}

// Only isotopes can fail. One without an element fails at once, with no repair even when fix is
// set. Otherwise the neutron number must occur among the element's isotopes; if not, the mismatch
// is logged, and fix decides whether the token is changed.
bool Atom::checkMassNumber(bool fix) {
    if (type() != AtomType::isotope) return true;
    auto e = element();
    if (!e) return false;
    if (containsIsotope(e->isotopes, saturatingSubtract(massNumber(), e->atomicNumber))) return true;
    log()->error("Atom object {} has incorrect mass number {}", displayString(), massNumber());
    if (!fix) return false;
    // The repair reads the stored text, because displayString is built from the very mass number
    // in doubt. If the text has a superscript 13 and the field says 31, the field becomes 13.
    // Without a superscript the token turns into a plain atom with mass number 0.
    const auto parsed = parseDisplayString(string());
    if (const auto& mass = std::get<1>(parsed)) {
        setMassNumberValue(*mass);
        log()->error("Changed mass number of Atom object {} to {}.", displayString(), *mass);
    } else {
        setMassNumberValue(0);
        setType(AtomType::atom);
        log()->error("Changed type of Atom object {} from isotope to atom.", displayString());
    }
    // Checks the repaired token with fix off, so the recursion ends after one step. The result is
    // still false if the mass number taken from the text is not a listed isotope.
    return checkMassNumber(false);
}

// Changes the given atom itself and returns the same reference for use in an expression. Other
// holders of that atom see the new count; copy it first where that is unwanted.
const AtomRef& Atom::setMultiplicity(const AtomRef& atom, int64_t multiplicity) {
    atom->setMultiplicityValue(multiplicity);
    return atom;
}

// Only the type changes, and only in the copy. The mass number stays, so a former isotope with
// mass number 13 still differs, in isSameSpecies and in ==, from a plain atom with 0.
AtomRef Atom::withoutIsotope() const {
    auto atom = copy();
    if (atom->type() == AtomType::isotope) atom->setType(AtomType::atom);
    return atom;
}

// Leaves out the multiplicity on purpose of merging: two tokens of one species may differ in
// count, and addMerged sums those counts.
bool Atom::isSameSpecies(const Atom& other) const {
    return type() == other.type() && massNumber() == other.massNumber() && sameElement(element(), other.element());
}

// Copies field by field, and copy relies on it. A field added to the class has to be added here as
// well, or copies will lack it.
void Atom::update(const Atom& other) {
    if (this == &other) return;
    setString(other.string());
    setElement(other.element());
    setMassNumberValue(other.massNumber());
    setMultiplicityValue(other.multiplicity());
    setType(other.type());
    setMoleculeMass(other.moleculeMass());
    setMoleculeAbundance(other.moleculeAbundance());
}

AtomRef Atom::copy() const {
    auto atom = make();
    atom->update(*this);
    return atom;
}

// The text and the molecule values take no part, so an atom made from a name equals one made from
// the symbol if the other fields agree. hashValue must use no field that is ignored here, or equal
// atoms could hash differently.
bool operator==(const Atom& a, const Atom& b) {
    return a.type() == b.type() && a.massNumber() == b.massNumber() && a.multiplicity() == b.multiplicity() &&
           sameElement(a.element(), b.element());
}

size_t Atom::hashValue() const {
    size_t h = std::hash<int64_t>()(int64_t(type()));
    const auto mix = [&](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<int64_t>()(massNumber()));
    mix(std::hash<int64_t>()(multiplicity()));
    auto e = element();
    // Mixes in whether there is an element, so that a missing one is told apart from the number
    // that would follow.
    mix(e ? 1 : 0);
    if (e) mix(std::hash<int64_t>()(e->atomicNumber));
    return h;
}

void Atom::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("string", string());
    auto e = element();
    // The element is written as its symbol alone, and decode finds the full element again from it.
    c.encodeOrNil("element", e ? std::optional<std::string>(e->symbol) : std::nullopt);
    c.encode("massNumber", massNumber());
    c.encode("multiplicity", multiplicity());
    c.encode("type", type());
    c.encodeOrNil("moleculeMass", moleculeMass());
    c.encodeOrNil("moleculeAbundance", moleculeAbundance());
}

AtomRef Atom::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    auto string = c.decode<std::string>("string");
    const auto symbol = c.decodeIfPresent<std::string>("element");
    const auto massNumber = c.decode<int64_t>("massNumber");
    const auto multiplicity = c.decode<int64_t>("multiplicity");
    const auto type = c.decode<AtomType>("type");
    const auto moleculeMass = c.decodeIfPresent<double>("moleculeMass");
    const auto moleculeAbundance = c.decodeIfPresent<double>("moleculeAbundance");
    // A symbol that is absent or not found leaves the element null while the decoded type stands.
    // This differs from fromText, which would make such a token unknown, so methods that use the
    // element must allow for null.
    ElementRef element = symbol ? Element::element(std::optional<std::string_view>(*symbol)) : nullptr;
    return make(std::move(string), element, massNumber, multiplicity, type, moleculeMass, moleculeAbundance);
}

namespace {
// Adds the count to the first entry of the same species or appends the atom itself. Entries are
// altered in place, so the caller must pass atoms that it owns; mergedAtoms passes its copies.
void addMerged(AtomList& result, const AtomRef& atom) {
    for (auto& existing : result)
        if (existing->isSameSpecies(*atom)) {
            existing->setMultiplicityValue(saturatingAdd(existing->multiplicity(), atom->multiplicity()));
            return;
        }
    result.push_back(atom);
}
} // namespace

// Reduces a token list to one entry per species. Atoms outside delimiters are added directly;
// those inside are gathered and added when the group closes. For C(CH3)2 the group yields C1 and
// H3, doubled to C2 and H6, and the result is C3 and H6. Unknown tokens are dropped, and a group
// that does not close adds nothing.
AtomList Atom::mergedAtoms(const AtomList& atoms) {
    AtomList result;
    if (atoms.empty()) return result;
    AtomList copies;
    copies.reserve(atoms.size());
    // The counts are changed during merging, and the list holds references, so working on the
    // originals would alter the caller's formula.
    for (const auto& atom : atoms) copies.push_back(atom->copy());
    int64_t depth = 0;
    AtomList group;
    for (const auto& atom : copies) {
        const AtomType t = atom->type();
        if (depth == 0) {
            if (isCounted(t))
                addMerged(result, atom);
            else if (isLeftDelimiter(t))
                depth = 1;
            continue;
        }
        if (isCounted(t)) {
            group.push_back(atom);
        } else if (isLeftDelimiter(t)) {
            ++depth;
        } else if (isRightDelimiter(t)) {
            if (--depth == 0) {
                // The count of a group sits on its closing delimiter, which is why the atoms wait
                // in the group until this token is reached.
                const int64_t k = atom->multiplicity();
                for (const auto& merged : mergedAtoms(group)) {
                    merged->setMultiplicityValue(saturatingMultiply(merged->multiplicity(), k));
                    addMerged(result, merged);
                }
                group.clear();
            }
        }
    }
    // Sorts by mass number, so plain atoms with 0 come before isotopes. The sort is stable:
    // entries with equal mass numbers keep the order in which they were first added.
    std::stable_sort(result.begin(), result.end(),
                     [](const AtomRef& a, const AtomRef& b) { return a->massNumber() < b->massNumber(); });
    return result;
}

// Sums the counts per element across isotopes. Carbon 12 with count 2 and carbon 13 with count 1
// give one carbon entry with count 3 and mass number 12, taken from the first. Each entry is
// requested as an isotope, even where the inputs were plain atoms. The multiplicity of a delimiter
// is not applied to the atoms before it. No list gives no value, while an empty list gives an
// empty one.
std::optional<AtomList> Atom::atomsByElement(const std::optional<AtomList>& atoms) {
    if (!atoms) return std::nullopt;
    std::vector<ElementRef> elements;
    for (const auto& atom : *atoms) {
        auto e = atom->element();
        if (!e) continue;
        // Compares by value, since equal elements may sit behind different pointers. The order of
        // first appearance becomes the order of the result.
        if (std::none_of(elements.begin(), elements.end(), [&](const ElementRef& known) { return *known == *e; }))
            elements.push_back(e);
    }
    AtomList result;
    for (const auto& e : elements) {
        std::optional<int64_t> massNumber;
        int64_t total = 0;
        for (const auto& atom : *atoms) {
            auto own = atom->element();
            if (!own || !(*own == *e)) continue;
            if (!massNumber) massNumber = atom->massNumber();
            total = saturatingAdd(total, atom->multiplicity());
        }
        result.push_back(fromText(e->symbol, massNumber.value_or(0), total, AtomType::isotope));
    }
    return result;
}

// Sorts characters into letters, superscript digits and subscript digits, regardless of their
// positions, and skips the rest. A superscript 13, "C" and a subscript 2 give "C", 13 and 2.
std::tuple<std::string, std::optional<int64_t>, std::optional<int64_t>> Atom::parseDisplayString(
    std::string_view text) {
    std::string letters, superscripts, subscripts;
    for (const auto character : FormulaText::characters(text)) {
        // The size test keeps multi-byte characters away from isalpha, and the cast is needed
        // because a negative char value would be undefined there.
        if (character.size() == 1 && std::isalpha(static_cast<unsigned char>(character[0])))
            letters += character;
        else if (auto digit = Support::superscriptDigitValue(character))
            superscripts += char('0' + *digit);
        else if (auto digit = Support::subscriptDigitValue(character))
            subscripts += char('0' + *digit);
    }
    const auto number = [](const std::string& digits) -> std::optional<int64_t> {
        // No digits means "not written", which callers treat differently from a written zero:
        // fromDisplayToken then keeps its count of 1 and does not make an isotope.
        if (digits.empty()) return std::nullopt;
        return FormulaText::parseInteger(digits);
    };
    return {letters, number(superscripts), number(subscripts)};
}

} // namespace Chemistry
