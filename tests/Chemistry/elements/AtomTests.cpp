/*
 * Checks atoms as tokens of a chemical formula: how a token is parsed and rendered, how masses and
 * abundances follow from it, how token lists are merged and how an atom is written to JSON. A
 * token combines an element, a mass number, a multiplicity and a type, and keeps the text it was
 * made from. Group delimiters are tokens too, and merging multiplies their counts into the atoms
 * they enclose.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Chemistry/elements/Atom.hpp"
#include "Chemistry/elements/Molecule.hpp"
#include "TestLog/LogCapture.hpp"
#include "../TemporaryPath.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Chemistry;

namespace {
ElementRef element(const char* symbol) { return Element::element(std::optional<std::string_view>(symbol)); }
// Each token is followed by a blank, so the expected texts end with one and an empty list gives an
// empty text.
std::string summary(const AtomList& atoms) {
    std::string text;
    for (const auto& a : atoms) text += a->displayString() + " ";
    return text;
}
} // namespace

TEST(Atom, DisplayTokensAndTheirThreeRenderings) {
    struct Case {
        const char* token;
        AtomType type;
        int64_t massNumber, multiplicity;
        const char* display;
        const char* descriptive;
    };
    // A mass number of 0 means that none is given. In the descriptive form !U raises, !L lowers
    // and !N returns to normal, so ¹³C₂ becomes !U13!NC!L2!N. A closing delimiter with a count is
    // not recognised as a token text; such an atom is made with ofType below.
    const Case cases[] = {
        {"(", AtomType::leftDelimiter, 0, 1, "(", "("},
        {")", AtomType::rightDelimiter, 0, 1, ")", ")"},
        {"Xx", AtomType::unknown, 0, 1, "Xx", "Xx"},
        {"¹³C₂", AtomType::isotope, 13, 2, "¹³C₂", "!U13!NC!L2!N"},
        {"Fe", AtomType::atom, 0, 1, "Fe", "Fe"},
        {"C₁₂", AtomType::atom, 0, 12, "C₁₂", "C!L12!N"},
        {")₂", AtomType::unknown, 0, 1, ")₂", ")₂"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        const auto atom = Atom::fromDisplayToken(c.token);
        EXPECT_EQ(atom->type(), c.type);
        EXPECT_EQ(atom->massNumber(), c.massNumber);
        EXPECT_EQ(atom->multiplicity(), c.multiplicity);
        EXPECT_EQ(atom->string(), c.token);
        EXPECT_EQ(atom->displayString(), c.display);
        EXPECT_EQ(atom->descriptiveString(), c.descriptive);
    }
    const auto closing = Atom::ofType(AtomType::rightDelimiter, 3);
    EXPECT_EQ(closing->displayString(), ")₃");
    EXPECT_EQ(closing->descriptiveString(), ")!L3!N");
    const auto styled = closing->attributedString({0, 0, 0, 1}, 12);
    ASSERT_EQ(styled.runs.size(), 2u);
    // The styled form writes the count as an ordinary 3 and lowers it by the offset, where
    // displayString uses the subscript character.
    EXPECT_EQ(styled.runs[1].text, "3");
    EXPECT_LT(styled.runs[1].baselineOffset, 0);
    // An isotope without an element has nothing to look up, so it renders as a question mark and
    // weighs 0.
    const auto orphan = Atom::make("", nullptr, 13, 1, AtomType::isotope);
    EXPECT_EQ(orphan->displayString(), "?");
    EXPECT_EQ(orphan->descriptiveString(), "?");
    EXPECT_EQ(orphan->mass(), 0.0);
}

TEST(Atom, MassesAbundancesAndTheMassNumberRepair) {
    const auto carbon13 = Atom::ofMassNumber(element("C"), 13, 2);
    // The multiplicity scales the mass, 2 * 13.0033548378 = 26.0067096756, but is an exponent for
    // the abundance, 0.0107 squared. The neutron number is per atom: 13 - 6 = 7.
    EXPECT_DOUBLE_EQ(carbon13->mass(), 2 * 13.0033548378);
    EXPECT_DOUBLE_EQ(carbon13->abundance(), 0.0107 * 0.0107);
    EXPECT_EQ(carbon13->neutronNumber(), 7);

    TestLog::LogCapture log("Chemistry", spdlog::level::err);
    // A wrong mass number whose text names a right one takes it from the text.
    const auto fromText = Atom::make("¹³C", element("C"), 15, 1, AtomType::isotope);
    // With false the check only reports; with true it repairs the atom and then returns true.
    EXPECT_FALSE(fromText->checkMassNumber(false));
    EXPECT_EQ(fromText->massNumber(), 15);
    EXPECT_TRUE(fromText->checkMassNumber(true));
    EXPECT_EQ(fromText->massNumber(), 13);
    // Without superscript digits the token becomes a plain atom.
    const auto plain = Atom::make("C", element("C"), 15, 1, AtomType::isotope);
    EXPECT_TRUE(plain->checkMassNumber(true));
    EXPECT_EQ(plain->type(), AtomType::atom);
    // Every check logs the wrong number before any repair, so the three calls give three such
    // lines. The atom shows as ¹⁵C even when its text is ¹³C, because the display is built from
    // the mass number.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Atom object ¹⁵C has incorrect mass number 15",
                               "Atom object ¹⁵C has incorrect mass number 15",
                               "Changed mass number of Atom object ¹³C to 13.",
                               "Atom object ¹⁵C has incorrect mass number 15",
                               "Changed type of Atom object C from isotope to atom.",
                           }));
}

TEST(Atom, MergingExpandsGroupsCombinesAndSorts) {
    // A group count multiplies what it encloses: (H₂O)₂Na gives 2 * 2 = 4 H and 1 * 2 = 2 O. In
    // the first case the H counts add up to 3 + 2 + 1 = 6.
    const std::pair<const char*, const char*> cases[] = {
        {"CH!L3!NCH!L2!NOH", "C₂ H₆ O "},
        {"(H!L2!NO)!L2!NNa", "H₄ O₂ Na "},
        {"!U1!NH!L2!N!U16!NO", "¹H₂ ¹⁶O "},
        {"OHH", "O H₂ "},
        {"", ""},
    };
    for (const auto& [text, merged] : cases) {
        const auto atoms = Molecule::parseDescriptiveString(text).first.value();
        EXPECT_EQ(summary(Atom::mergedAtoms(atoms)), merged) << text;
    }
    // The input keeps its multiplicities; a plain and an isotope carbon stay apart.
    const AtomList atoms{Atom::ofMassNumber(element("C"), 13, 1), Atom::ofElement(element("C")),
                         Atom::ofElement(element("C"))};
    // The plain carbon comes out ahead of ¹³C although the isotope is first in the input.
    EXPECT_EQ(summary(Atom::mergedAtoms(atoms)), "C₂ ¹³C ");
    EXPECT_EQ(atoms[1]->multiplicity(), 1);
    // An open group at the end is dropped; a stray closing delimiter too.
    const AtomList open{Atom::ofElement(element("O")), Atom::ofType(AtomType::rightDelimiter, 2),
                        Atom::ofType(AtomType::leftDelimiter, 1), Atom::ofElement(element("H"))};
    // The count 2 of the stray delimiter is not applied to the O before it, and the H after the
    // unclosed delimiter is lost with its group.
    EXPECT_EQ(summary(Atom::mergedAtoms(open)), "O ");
    // One isotope token per element, with the first token's mass number.
    const auto reduced = Atom::atomsByElement(Atom::mergedAtoms(
        Molecule::parseDescriptiveString("!U12!NC!L5!N!U13!NC!U1!NH").first.value()));
    // The carbons add up to 5 + 1 = 6 under mass number 12, so the result no longer tells how many
    // were ¹³C.
    EXPECT_EQ(summary(*reduced), "¹H ¹²C₆ ");
}

TEST(Atom, EqualityIgnoresTextButNotCount) {
    const auto a = Atom::fromDisplayToken("¹³C₂");
    const auto b = Atom::fromText("C", 13, 2, AtomType::isotope);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(a->hashValue(), b->hashValue());
    // Only the count changes, so the atoms stop being equal but remain the same species.
    b->setMultiplicityValue(3);
    EXPECT_FALSE(*a == *b);
    EXPECT_TRUE(a->isSameSpecies(*b));
}

TEST(Atom, KeyedFormRoundTripsAndReadsInPython) {
    const auto atom = Atom::make("¹³C₂", element("C"), 13, 2, AtomType::isotope, 26.0, std::nullopt);
    const std::string json = Support::JSONEncoder().encode(atom);
    // The whole text is compared, so the order of the keys counts as well. The element is written
    // as its symbol, the type as its number and an absent abundance as null.
    EXPECT_EQ(json, R"({"string":"¹³C₂","element":"C","massNumber":13,"multiplicity":2,"type":5,)"
                    R"("moleculeMass":26,"moleculeAbundance":null})");
    const auto back = Support::JSONDecoder().decode<AtomRef>(json);
    EXPECT_EQ(*back, *atom);
    EXPECT_EQ(back->string(), "¹³C₂");
    EXPECT_EQ(back->moleculeMass(), 26.0);
    EXPECT_FALSE(back->moleculeAbundance());
    // An unknown symbol reads as no element; a type outside 0 to 6 fails.
    EXPECT_FALSE(Support::JSONDecoder()
                     .decode<AtomRef>(R"({"string":"Q","element":"Qq","massNumber":0,"multiplicity":1,"type":4})")
                     ->element());
    EXPECT_THROW(Support::JSONDecoder().decode<AtomRef>(
                     R"({"string":"Q","element":null,"massNumber":0,"multiplicity":1,"type":7})"),
                 Support::DecodingError);

    const TemporaryPath file("chemistry-atom", ".json");
    const auto& path = file.path;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Python opens it.
    std::ofstream(path) << json;
    const std::string command = "/usr/bin/python3 -c \"import json,sys; d=json.load(open(sys.argv[1])); "
                                "print(list(d), d['element'], d['type'], d['moleculeAbundance'])\" " + path.string();
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512] = {};
    // One byte less than the buffer is read, and the text is built from the returned count.
    const size_t read = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    ::pclose(pipe);
    EXPECT_EQ(std::string(buffer, read),
              "['string', 'element', 'massNumber', 'multiplicity', 'type', 'moleculeMass', 'moleculeAbundance'] C 5 "
              "None\n");
}
