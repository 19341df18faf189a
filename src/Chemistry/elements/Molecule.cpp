/*
 * Builds, edits, measures, compares and stores molecules as flat token lists in which delimiter
 * tokens mark groups. Nominal mass and atom count go through one walk over the tokens as written,
 * while mass and equality first merge them. Results are worked out at each call and not cached;
 * only the abundance is a stored value, and the editing methods here do not recompute it, so
 * `updateAbundance` has to follow where it matters. Atoms are shared between copies, so changing
 * one in place shows in each molecule that holds it. The multiplicity limit is one process-wide
 * value.
 */
#include "Chemistry/elements/Molecule.hpp"

#include <cstdio>

#include "Chemistry/elements/Arithmetic.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

namespace Chemistry {

namespace {

// Atomic, so that threads may read the limit while another sets it. As a function-local static it
// is ready at first use, even during the start-up of other globals.
std::atomic<int64_t>& multiplicityLimit() {
    static std::atomic<int64_t> limit{20};
    return limit;
}

// The walk over a token list shared by mass, nominal mass and atom count:
// counted tokens at depth 0 add `value(atom)`; a group adds its own sum times
// the count of the delimiter that closes it.
template <typename T, typename Value, typename Add, typename Scale>
T walk(const AtomList& atoms, Value&& value, Add&& add, Scale&& scale) {
    T sum{};
    int64_t depth = 0;
    AtomList group;
    for (const auto& atom : atoms) {
        const AtomType t = atom->type();
        if (depth == 0) {
            if (isCounted(t))
                sum = add(sum, value(*atom));
            else if (isLeftDelimiter(t))
                depth = 1;
            // At depth 0 a closing delimiter without an opening one adds nothing.
            continue;
        }
        if (isCounted(t)) {
            group.push_back(atom);
        } else if (isLeftDelimiter(t)) {
            ++depth;
        } else if (isRightDelimiter(t) && --depth == 0) {
            // The depth drops only on a closing delimiter, and the group is added when it reaches
            // 0. For (H2O)2Na the atom count is (2 + 1) * 2 + 1 = 7. A group that is never closed
            // adds nothing.
            sum = add(sum, scale(walk<T>(group, value, add, scale), atom->multiplicity()));
            group.clear();
        }
    }
    return sum;
}

int64_t integerWalk(const AtomList& atoms, int64_t (*value)(const Atom&)) {
    return walk<int64_t>(atoms, value, saturatingAdd, saturatingMultiply);
}

} // namespace

Molecule::Molecule(std::optional<Support::UUID> id, AtomList atoms, double abundance, int64_t multiplicity,
                   std::string string)
    : id(id.value_or(Support::UUID())), atoms(std::move(atoms)), abundance(abundance), multiplicity(multiplicity),
      string(std::move(string)) {}

Molecule Molecule::ofElement(const ElementRef& element) {
    Molecule molecule;
    molecule.atoms.push_back(Atom::ofElement(element));
    return molecule;
}

// The count is copied once: the atom keeps its own, and changing it later leaves the molecule's
// multiplicity as it was.
Molecule Molecule::ofAtom(const AtomRef& atom) {
    Molecule molecule;
    molecule.atoms.push_back(atom);
    molecule.multiplicity = atom->multiplicity();
    return molecule;
}

void Molecule::insert(const AtomRef& atom, size_t index) {
    atoms.insert(atoms.begin() + std::ptrdiff_t(std::min(index, atoms.size())), atom);
}

void Molecule::insert(const AtomList& list, size_t index) {
    atoms.insert(atoms.begin() + std::ptrdiff_t(std::min(index, atoms.size())), list.begin(), list.end());
}

// Abundances multiply as independent probabilities, so 0.5 and 0.2 give 0.1. The id, multiplicity
// and string of the left side stay. The overloads for atoms and lists leave the abundance alone.
Molecule& Molecule::operator+=(const Molecule& other) {
    atoms.insert(atoms.end(), other.atoms.begin(), other.atoms.end());
    abundance *= other.abundance;
    return *this;
}
Molecule& Molecule::operator+=(const AtomRef& atom) {
    atoms.push_back(atom);
    return *this;
}
Molecule& Molecule::operator+=(const AtomList& list) {
    append(list);
    return *this;
}

double Molecule::mass() const {
    if (atoms.empty()) return 0;
    // The token's count is not applied here, unlike in `nominalMass`, so `Atom::mass` has to
    // include it already. The ordering operators call this for both sides, which makes sorting
    // merge the tokens again at each comparison.
    return walk<double>(
        mergedAtoms(), [](const Atom& a) { return a.mass(); }, [](double s, double v) { return s + v; },
        [](double s, int64_t k) { return s * double(k); });
}

int64_t Molecule::nominalMass() const {
    // With mass numbers 1 and 16, H2O gives 1 * 2 + 16 * 1 = 18. Products and sums stop at the
    // 64-bit limit instead of overflowing.
    return integerWalk(atoms, [](const Atom& a) { return saturatingMultiply(a.massNumber(), a.multiplicity()); });
}

int64_t Molecule::numberOfAtoms() const {
    return integerWalk(atoms, [](const Atom& a) { return a.multiplicity(); });
}

std::string Molecule::formulaString() const {
    std::string text;
    for (const auto& atom : atoms) text += atom->displayString();
    return text;
}

std::string Molecule::formulaStringIDL() const {
    std::string text;
    for (const auto& atom : atoms) text += atom->descriptiveString();
    return text;
}

Support::AttributedText Molecule::attributedString(const Support::AttributedText::Color& color,
                                                   double fontSize) const {
    Support::AttributedText text;
    for (const auto& atom : atoms) text += atom->attributedString(color, fontSize);
    return text;
}

// Only the tokens carry over: the result has its own id, abundance 1.0, multiplicity 1 and an
// empty string. The same holds for `withoutIsotopes`.
Molecule Molecule::merged() const {
    Molecule molecule;
    molecule.atoms = mergedAtoms();
    return molecule;
}

Molecule Molecule::withoutIsotopes() const {
    Molecule molecule;
    for (const auto& atom : atoms) molecule.atoms.push_back(atom->withoutIsotope());
    return molecule;
}

// Needs multiplicity 1 as well as a single token, while the number accessors below need only the
// single token. One token with multiplicity 2 thus has a mass number but a null element.
ElementRef Molecule::element() const { return isElement() ? atoms.front()->element() : nullptr; }
int64_t Molecule::massNumber() const { return atoms.size() == 1 ? atoms.front()->massNumber() : 0; }
int64_t Molecule::neutronNumber() const { return atoms.size() == 1 ? atoms.front()->neutronNumber() : 0; }
int64_t Molecule::atomicNumber() const { return atoms.size() == 1 ? atoms.front()->atomicNumber() : 0; }
std::optional<Element::M<CustomUnits::UnitMolarEnergy>> Molecule::ionisationEnergy() const {
    if (atoms.size() != 1) return std::nullopt;
    return atoms.front()->ionisationEnergy();
}

// The same test opens `isotopologueAbundance`, so the two must change together. False can also
// mean that some token's count is above the limit, even when isotopes are named.
bool Molecule::hasIsotopologues() const {
    const int64_t limit = isotopologueMultiplicityLimit();
    bool anyIsotope = false;
    for (const auto& atom : atoms) {
        if (atom->multiplicity() > limit) return false;
        anyIsotope = anyIsotope || atom->type() == AtomType::isotope;
    }
    return anyIsotope;
}

std::optional<std::string> Molecule::jsonString() const {
    try {
        Support::JSONEncoder encoder;
        encoder.dateEncodingStrategy = Support::DateCodingStrategy::iso8601;
        return encoder.encode(*this);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string Molecule::description() const {
    char tail[160];
    // Only numbers go through the fixed buffer, and `snprintf` cuts off what does not fit. The
    // formula, which may be any length, is joined outside it.
    std::snprintf(tail, sizeof tail, " mass: %.7fu abundance: %.7f multiplicity: %lld", mass(), abundance,
                  static_cast<long long>(multiplicity));
    return formulaString() + tail;
}

// Merged tokens are compared position by position; abundance, multiplicity and string play no
// part. `isotopologueAbundance` relies on this for its final check. Two different molecules of
// equal mass satisfy both <= and >= without being equal.
bool operator==(const Molecule& a, const Molecule& b) {
    const AtomList left = a.mergedAtoms();
    const AtomList right = b.mergedAtoms();
    if (left.size() != right.size()) return false;
    for (size_t i = 0; i < left.size(); ++i)
        if (!(*left[i] == *right[i])) return false;
    return true;
}

// The key names are part of the stored format, including the database blobs, so renaming one makes
// existing data unreadable.
void Molecule::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("id", id);
    c.encode("atoms", atoms);
    c.encode("abundance", abundance);
    c.encode("multiplicity", multiplicity);
    c.encode("string", string);
}

Molecule Molecule::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    Molecule molecule;
    // Without a stored id the molecule keeps the one it was constructed with. The abundance is
    // taken as stored, not worked out again for the current limit or threshold.
    if (auto id = c.decodeIfPresent<Support::UUID>("id")) molecule.id = *id;
    c.decode("atoms", molecule.atoms);
    c.decode("abundance", molecule.abundance);
    c.decode("multiplicity", molecule.multiplicity);
    c.decode("string", molecule.string);
    return molecule;
}

int64_t Molecule::isotopologueMultiplicityLimit() { return multiplicityLimit().load(); }
// Applies to later calculations only; abundances already stored in molecules keep their values
// until `updateAbundance` runs.
void Molecule::setIsotopologueMultiplicityLimit(int64_t limit) { multiplicityLimit().store(limit); }

} // namespace Chemistry
