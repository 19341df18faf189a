// The reader of the descriptive-string notation.
#include <algorithm>

#include "Chemistry/elements/FormulaText.hpp"
#include "Chemistry/elements/Molecule.hpp"
#include "Support/core/errors/Logging.hpp"

namespace Chemistry {

namespace {

constexpr FormulaText::DescriptorMessages messages{
    "Found unknown descriptor: {descriptor}",
    "Invalid descriptive string {text}: !N is missing!",
    "Cannot convert string {value} into integer",
    "Found unknown descriptor in {text}: {descriptor}",
    "Invalid descriptive string {text}: !N is missing!",
    "Cannot convert multiplicity string {value} into integer",
};

constexpr auto log = Support::namedLogger<"Chemistry">;

using Characters = std::vector<std::string_view>;

// Plain atoms become their element's most abundant isotope once a formula
// names any isotope.
void completeIsotopes(const AtomList& atoms) {
    // The atoms are changed in place through their shared pointers, which is fine here because the
    // reader has just made them. Formulas that are all plain or all isotopes stay as written, and
    // an atom with no element or no most abundant isotope stays plain.
    const bool plain = std::any_of(atoms.begin(), atoms.end(), [](const AtomRef& a) { return a->type() == AtomType::atom; });
    const bool isotope =
        std::any_of(atoms.begin(), atoms.end(), [](const AtomRef& a) { return a->type() == AtomType::isotope; });
    if (!plain || !isotope) return;
    for (const auto& atom : atoms) {
        if (atom->type() != AtomType::atom) continue;
        const auto element = atom->element();
        if (!element) continue;
        if (const auto best = element->mostAbundantIsotope()) {
            atom->setMassNumberValue(best->massNumber());
            atom->setType(AtomType::isotope);
        }
    }
}

// Reads one level of the notation and calls itself for the inside of a group. `position` is shared
// with the FormulaText extractors, which move it past what they read. A failure gives no list and
// degree 0, and a failing group fails the whole text.
std::pair<std::optional<AtomList>, int64_t> parse(const Characters& characters, const std::string& text) {
    const std::pair<std::optional<AtomList>, int64_t> failure{std::nullopt, 0};
    AtomList atoms;
    int64_t degree = 1;
    size_t position = 0;
    const size_t n = characters.size();
    while (position < n) {
        if (characters[position] == "(") {
            atoms.push_back(Atom::fromDisplayToken("("));
            // The first ) after the opening one ends the group, so groups do not nest: in "((A)B)"
            // the inside would be "(A", which has no ) of its own and fails.
            const auto close = std::find(characters.begin() + std::ptrdiff_t(position) + 1, characters.end(), ")");
            if (close == characters.end()) {
                log()->error("Invalid descriptive string {}: ) is missing!", text);
                return failure;
            }
            const size_t q = size_t(close - characters.begin());
            const Characters inner(characters.begin() + std::ptrdiff_t(position) + 1, close);
            auto [group, groupDegree] = parse(inner, FormulaText::join(characters, position + 1, q));
            if (!group) return failure;
            // Group atoms are laid flat between the two delimiter tokens. The group's count goes
            // on the closing one, where the sums over the token list look for it.
            atoms.insert(atoms.end(), group->begin(), group->end());
            degree = std::max(degree, groupDegree);
            auto right = Atom::fromDisplayToken(")");
            position = q + 1;
            right->setMultiplicityValue(FormulaText::extractMultiplicity(characters, position, text, messages));
            atoms.push_back(right);
            continue;
        }
        const int64_t massNumber = FormulaText::extractMassNumber(characters, position, text, messages);
        // The text ended after a mass number, with no symbol for it to belong to.
        if (position >= n) {
            log()->error("Incomplete descriptive string {}: {}", text, text);
            return failure;
        }
        std::string symbol(characters[position++]);
        // One lowercase letter joins the symbol, so "Co" is one symbol and "CO" is two. The size
        // test comes first because a character may span several bytes.
        if (position < n && characters[position].size() == 1 && characters[position][0] >= 'a' &&
            characters[position][0] <= 'z')
            symbol += characters[position++];
        int64_t charges = 0;
        while (position < n && characters[position] == "+") {
            ++charges;
            ++position;
        }
        // The degree is the highest charge of any symbol, not the sum: "Fe++Na+" gives 2. Without
        // any plus sign it stays 1.
        degree = std::max({degree, charges, int64_t(1)});
        auto atom = Atom::fromDisplayToken(symbol);
        if (atom->type() == AtomType::atom) {
            if (massNumber > 0) {
                atom->setType(AtomType::isotope);
                atom->setMassNumberValue(massNumber);
            }
            atom->setMultiplicityValue(FormulaText::extractMultiplicity(characters, position, text, messages));
            atoms.push_back(atom);
        } else if (symbol == "X") {
            return failure;
        } else {
            log()->error("Invalid symbol string {}: {}", text, symbol);
            return failure;
        }
    }
    // This runs for each group and again for the whole list, so an isotope inside a group also
    // fixes the plain atoms outside it, and the other way round.
    completeIsotopes(atoms);
    return {std::move(atoms), degree};
}

} // namespace

std::pair<std::optional<AtomList>, int64_t> Molecule::parseDescriptiveString(std::string_view text) {
    // An empty text is a valid empty molecule with degree 1, distinct from a failure, which has no
    // list and degree 0.
    if (text.empty()) return {AtomList{}, 1};
    return parse(FormulaText::characters(text), std::string(text));
}

} // namespace Chemistry
