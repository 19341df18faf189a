/*
 * Turns formulas into trees of StructFormula nodes and back. read handles descriptive strings and
 * atoms2structuralFormula token lists; both put one node per entry under a root, hang a group's
 * formula as the single member of a node that carries the group's count, and fold a root with one
 * lone element into that element. Two build overloads take over such a tree, the third fills the
 * node from parallel lists. written and atoms walk the tree the other way and rely on the same
 * group shape.
 */
#include "Chemistry/elements/StructFormula.hpp"

#include <algorithm>

#include "Chemistry/elements/Arithmetic.hpp"
#include "Chemistry/elements/FormulaText.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/formatting/ScriptDigits.hpp"

namespace Chemistry {

namespace {

// Filled by position, so the order has to follow the members of DescriptorMessages. read passes
// the set to both FormulaText extractors.
constexpr FormulaText::DescriptorMessages messages{
    "StructFormula.extractMassNumber: Found unknown descriptor: {descriptor}",
    "StructFormula.extractMassNumber: Invalid descriptive string: !N is missing!",
    "StructFormula.extractMassNumber: Cannot convert string {value} into integer",
    "StructFormula.extractMultiplicity: Found unknown descriptor: {descriptor}",
    "StructFormula.extractMultiplicity: Invalid descriptive string: !N is missing!",
    "StructFormula.extractMultiplicity: Cannot convert multiplicity string {value} into integer",
};

constexpr auto log = Support::namedLogger<"Chemistry">;

using Characters = std::vector<std::string_view>;

// Serves the log line in a(): 8 becomes "Optional(8)", a missing value "nil".
std::string optionalText(const std::optional<int64_t>& value) {
    return value ? "Optional(" + std::to_string(*value) + ")" : "nil";
}

// A symbol: one character, a second one from a to z, or up to two "+" after a
// one-character symbol ("++" sets the degree to 2).
std::string extractSymbol(const Characters& characters, size_t& position, int64_t& degree) {
    // The caller must ensure that position is below n, since the first character is taken without
    // a test. For "H++" position moves on by three, the symbol is "H" and the degree 2; the plus
    // signs never enter the symbol.
    const size_t n = characters.size();
    std::string symbol(characters[position++]);
    if (position >= n) return symbol;
    const auto next = characters[position];
    // An entry can be longer than one byte, so the size is tested before its first byte is taken
    // for a letter.
    if (next.size() == 1 && next[0] >= 'a' && next[0] <= 'z') {
        symbol += next;
        ++position;
    } else if (next == "+") {
        ++position;
        if (position < n && characters[position] == "+") {
            ++position;
            degree = 2;
        }
    }
    return symbol;
}

// Gives nullptr for a missing ")", a mass number without a symbol or an unknown symbol, and a
// failure inside a group fails the whole formula. Empty input gives an empty compound, not
// nullptr. The nodes come back unmarked; setIsotopologue has to follow.
StructFormulaRef read(const Characters& characters, const std::string& text, int64_t& degree) {
    auto root = StructFormula::make();
    root->compounds.emplace();
    degree = 1;
    size_t position = 0;
    const size_t n = characters.size();
    while (position < n) {
        auto node = StructFormula::make();
        root->compounds->push_back(node);
        if (characters[position] == "(") {
            node->compounds.emplace();
            // The group runs to the nearest ")" after the opening one.
            const auto close = std::find(characters.begin() + std::ptrdiff_t(position) + 1, characters.end(), ")");
            if (close == characters.end()) {
                log()->error("Invalid descriptive string: ) is missing!");
                return nullptr;
            }
            const size_t q = size_t(close - characters.begin());
            const Characters inner(characters.begin() + std::ptrdiff_t(position) + 1, close);
            auto group = read(inner, FormulaText::join(characters, position + 1, q), degree);
            if (!group) return nullptr;
            node->compounds->push_back(group);
            position = q + 1;
        } else {
            const int64_t massNumber = FormulaText::extractMassNumber(characters, position, text, messages);
            // The text may end after a mass number, and extractSymbol needs a character to read.
            if (position >= n) {
                log()->error("StructFormula.descriptiveString2strcuturalFormula: Invalid symbol string: ");
                return nullptr;
            }
            const std::string symbol = extractSymbol(characters, position, degree);
            const ElementRef element = Element::element(std::optional<std::string_view>(symbol));
            if (!element) {
                log()->error("StructFormula.descriptiveString2strcuturalFormula: Invalid symbol string: {}", symbol);
                return nullptr;
            }
            node->symbol = symbol;
            node->atomicNumber = element->atomicNumber;
            node->neutronNumber = 0;
            // The neutron count is mass number minus atomic number: 18 on O (atomic number 8)
            // gives 10. An isotope the element does not have is logged, and the entry stays with 0
            // neutrons rather than failing the formula.
            if (massNumber >= 1) {
                const int64_t k = saturatingSubtract(massNumber, element->atomicNumber);
                if (element->hasIsotope(k))
                    node->neutronNumber = k;
                else
                    log()->error("StructFormula.descriptiveString2strcuturalFormula: Isotope corresponding to a = "
                                 "{} does not exist!",
                                 massNumber);
            }
        }
        // Shared by both branches: position now stands behind the symbol or the ")", so a group's
        // count lands on the node around the group, not on the inner formula.
        node->factor = FormulaText::extractMultiplicity(characters, position, text, messages);
    }
    // A lone element becomes the root itself, count included, so callers can tell it by
    // isElement(). A lone group is not folded, because its count would have no place in the inner
    // formula.
    if (root->compounds->size() == 1 && root->compounds->front()->isElement()) {
        const auto only = root->compounds->front();
        root->symbol = only->symbol;
        root->atomicNumber = only->atomicNumber;
        root->neutronNumber = only->neutronNumber;
        root->factor = only->factor;
        root->compounds.reset();
    }
    return root;
}

// A count of 1 is left unwritten; 2 gives "!L2!N" in the descriptive form.
std::string countText(int64_t count, bool descriptive) {
    if (count < 2) return "";
    return descriptive ? "!L" + std::to_string(count) + "!N" : Support::subscriptString(count);
}

// Element entries written alone, groups in parentheses with their count.
std::string written(const StructFormula& node, bool descriptive) {
    if (node.isElement()) {
        std::string text;
        // Only marked entries show a mass number: O with 10 neutrons is preceded by "!U18!N" in
        // the descriptive form.
        if (node.isotopologue)
            text = descriptive ? "!U" + std::to_string(node.a()) + "!N" : Support::superscriptString(node.a());
        return text + node.symbol.value_or("?") + countText(node.factor, descriptive);
    }
    std::string text;
    for (const auto& member : *node.compounds) {
        if (member->isElement()) {
            text += written(*member, descriptive);
        } else {
            text += "(";
            // A group node keeps its formula as its first member, so that one is written between
            // the parentheses. The count comes from the group node itself.
            if (!member->compounds->empty()) text += written(*member->compounds->front(), descriptive);
            text += ")" + countText(member->factor, descriptive);
        }
    }
    return text;
}

} // namespace

StructFormulaRef StructFormula::entry(std::string symbol, int64_t factor, int64_t atomicNumber, int64_t neutronNumber,
                                      bool isotopologue) {
    auto node = make();
    node->symbol = std::move(symbol);
    node->factor = factor;
    node->atomicNumber = atomicNumber;
    node->neutronNumber = neutronNumber;
    // Has to come after both numbers are set, since they decide whether the mark is allowed.
    node->setIsotopologue(isotopologue);
    return node;
}

// The member nodes are shared, not copied, so applying the flag also changes them for any other
// holder. None of them may be null.
StructFormulaRef StructFormula::compound(int64_t factor, std::vector<StructFormulaRef> members, bool isotopologue) {
    auto node = make();
    node->factor = factor;
    node->compounds = std::move(members);
    node->atomicNumber.reset();
    node->neutronNumber.reset();
    // setIsotopologue leaves a compound's own flag alone, and a() returns 0 for a node without it,
    // so it is set here to let a() sum over the members.
    node->isotopologue = true;
    node->setIsotopologue(isotopologue);
    return node;
}

void StructFormula::setIsotopologue(bool flag) {
    if (compounds) {
        for (const auto& member : *compounds) member->setIsotopologue(flag);
        return;
    }
    // With the flag on, atomic number 8 with 10 neutrons is marked, 8 with 0 neutrons is not, and
    // atomic number 1 is not whatever its neutrons. Atomic number 0, as in a blank entry, is
    // accepted.
    const bool named = atomicNumber && neutronNumber &&
                       (*atomicNumber == 0 || (*atomicNumber > 1 && *neutronNumber > 0));
    isotopologue = named && flag;
}

StructFormulaRef StructFormula::descriptiveString2strcuturalFormula(std::string_view text,
                                                                     int64_t& degreeOfIonisation) {
    return read(FormulaText::characters(text), std::string(text), degreeOfIonisation);
}

// When the text cannot be read, the node is left as an element with both numbers 0 and its former
// symbol and factor. For "?" it returns before the degree or the flag is touched.
void StructFormula::build(std::string_view text, int64_t z, int64_t n, bool flag, int64_t& degreeOfIonisation) {
    neutronNumber = 0;
    atomicNumber = 0;
    compounds.reset();
    if (text == "?") return;
    const auto tree = descriptiveString2strcuturalFormula(text, degreeOfIonisation);
    if (!tree) {
        log()->error("StructFormula.build(from:) compound is nil!");
    } else if (tree->isCompound()) {
        compounds = tree->compounds;
    } else {
        // An isotope in the text wins over the arguments: "O" with z 8 and n 10 becomes mass 18,
        // while an entry that already has neutrons keeps them. Members of a compound never take z
        // and n.
        if (n >= 1 && tree->neutronNumber.value_or(0) == 0) {
            neutronNumber = n;
            atomicNumber = z;
        } else {
            neutronNumber = tree->neutronNumber;
            atomicNumber = tree->atomicNumber;
        }
        factor = tree->factor;
        symbol = tree->symbol;
    }
    setIsotopologue(flag);
}

// Unlike read, this takes the isotope mark straight from the token type, without the conditions of
// setIsotopologue. An unclosed group gives nullptr; a token without an element is logged and stays
// as a blank entry.
StructFormulaRef StructFormula::atoms2structuralFormula(const AtomList& tokens) {
    auto root = make();
    root->compounds.emplace();
    for (size_t i = 0; i < tokens.size(); ++i) {
        auto node = make();
        root->compounds->push_back(node);
        const auto& token = tokens[i];
        if (isLeftDelimiter(token->type())) {
            size_t close = i + 1;
            while (close < tokens.size() && !isRightDelimiter(tokens[close]->type())) ++close;
            if (close == tokens.size()) {
                log()->error("Stupid user! No right limiter");
                return nullptr;
            }
            auto group = atoms2structuralFormula(AtomList(tokens.begin() + std::ptrdiff_t(i) + 1,
                                                          tokens.begin() + std::ptrdiff_t(close)));
            if (!group) return nullptr;
            node->compounds = std::vector<StructFormulaRef>{group};
            // Jumps to the closing delimiter, so the multiplicity read below is the one stored on
            // it. That is why the line below uses tokens[i] and not token, which still refers to
            // the opening one.
            i = close;
        } else if (const ElementRef element = token->element(); !element) {
            log()->error("What? Token does not have valid element object");
        } else {
            node->symbol = element->symbol;
            node->atomicNumber = element->atomicNumber;
            node->neutronNumber = token->neutronNumber();
            node->isotopologue = token->type() == AtomType::isotope;
        }
        node->factor = tokens[i]->multiplicity();
    }
    if (root->compounds->size() == 1 && root->compounds->front()->isElement()) {
        const auto only = root->compounds->front();
        root->symbol = only->symbol;
        root->neutronNumber = only->neutronNumber;
        root->atomicNumber = only->atomicNumber;
        root->factor = only->factor;
        root->isotopologue = only->isotopologue;
        root->compounds.reset();
    }
    return root;
}

// No flag is applied here, because the entries already carry the marks of their tokens.
void StructFormula::build(const AtomList& tokens) {
    neutronNumber = 0;
    atomicNumber = 0;
    compounds.reset();
    const auto tree = atoms2structuralFormula(tokens);
    if (!tree) {
        log()->error("StructFormula.build(from:) compound is nil!");
    } else if (tree->isCompound()) {
        compounds = tree->compounds;
    } else {
        symbol = tree->symbol;
        neutronNumber = tree->neutronNumber;
        atomicNumber = tree->atomicNumber;
        factor = tree->factor;
        isotopologue = tree->isotopologue;
    }
}

void StructFormula::build(const std::vector<std::string>& symbols, const std::vector<uint8_t>& atomicNumbers,
                          const std::vector<uint8_t>& neutronNumbers, const std::vector<uint8_t>& factors,
                          bool flag) {
    if (atomicNumbers.size() == 1 && !symbols.empty() && !neutronNumbers.empty() && !factors.empty()) {
        compounds.reset();
        symbol = symbols.front();
        atomicNumber = atomicNumbers.front();
        neutronNumber = neutronNumbers.front();
        factor = factors.front();
    } else {
        std::vector<StructFormulaRef> members;
        // The lists run in parallel, and the shortest sets the number of members: sizes 2, 2, 3
        // and 2 give two. If one list is empty, the result is an empty compound.
        const size_t count =
            std::min({symbols.size(), atomicNumbers.size(), neutronNumbers.size(), factors.size()});
        for (size_t i = 0; i < count; ++i)
            members.push_back(entry(symbols[i], factors[i], atomicNumbers[i], neutronNumbers[i], true));
        compounds = std::move(members);
    }
    setIsotopologue(flag);
}

// Unmarked nodes count as 0 and factors are not multiplied in: a marked compound of C with 7
// neutrons and O with 10, both marked, gives 13 + 18 = 31. The sums saturate instead of
// overflowing.
int64_t StructFormula::a() const {
    if (!isotopologue) return 0;
    if (isElement()) {
        if (!neutronNumber || !symbol) return 0;
        // The atomic number is looked up from the symbol, not taken from the stored field; an
        // unknown symbol gives 0.
        const auto z = Element::atomicNumberOf(*symbol);
        return z ? saturatingAdd(*neutronNumber, *z) : 0;
    }
    if (compounds->empty()) {
        // Computed for the log line only; an empty compound returns 0.
        const int64_t sum = atomicNumber && neutronNumber ? saturatingAdd(*atomicNumber, *neutronNumber) : 0;
        log()->error("StructFormula.a: compound has 0 elements z: {} n: {} a: {} ", optionalText(atomicNumber),
                     optionalText(neutronNumber), sum);
        return 0;
    }
    int64_t sum = 0;
    for (const auto& member : *compounds) sum = saturatingAdd(sum, member->a());
    return sum;
}

AtomList StructFormula::atoms() const {
    if (isElement()) {
        const bool marked = isotopologue;
        return {Atom::fromText(symbol.value_or("?"), marked ? a() : 0, factor,
                               marked ? AtomType::isotope : AtomType::atom)};
    }
    AtomList result;
    for (const auto& member : *compounds) {
        if (member->isElement()) {
            const auto own = member->atoms();
            result.insert(result.end(), own.begin(), own.end());
            continue;
        }
        result.push_back(Atom::make("", nullptr, 0, 1, AtomType::leftDelimiter));
        if (!member->compounds->empty()) {
            const auto inner = member->compounds->front()->atoms();
            result.insert(result.end(), inner.begin(), inner.end());
        }
        // The group's count travels on the closing delimiter, where atoms2structuralFormula looks
        // for it; the opening one always carries 1.
        result.push_back(Atom::make("", nullptr, 0, member->factor, AtomType::rightDelimiter));
    }
    return result;
}

// Both forms share one walk: true writes the !U, !L and !N marks, false raised and lowered digits.
std::string StructFormula::descriptiveString() const { return written(*this, true); }
std::string StructFormula::displayString() const { return written(*this, false); }

} // namespace Chemistry
