/*
 * Checks that chemical formulas written as marked-up text can be built into a formula tree,
 * written back as text and flattened into atoms. One table drives the main test: a text is built,
 * then its display form, marked-up form, atoms and error log are compared with the row. In the
 * markup !U raises, !L lowers and !N returns to normal, so !U13!NCH!L4!N shows as ¹³CH₄. The
 * second test covers degrees, mass numbers and trees built from atom lists or parallel arrays.
 */
#include <gtest/gtest.h>

#include "Chemistry/elements/Molecule.hpp"
#include "Chemistry/elements/StructFormula.hpp"
#include "TestLog/LogCapture.hpp"

using namespace Chemistry;

namespace {
// Packs an atom list into one comparable string: first letter of the type, symbol, mass number,
// "x", multiplicity and a space. An isotope of carbon with mass number 13 reads "IC13x1 ", and a
// delimiter has no symbol, so a closing group taken twice reads "R0x2 ".
std::string summary(const AtomList& atoms) {
    std::string text;
    for (const auto& a : atoms)
        text += std::string(Support::text(a->type())).substr(0, 1) + a->string() + std::to_string(a->massNumber()) +
                "x" + std::to_string(a->multiplicity()) + " ";
    return text;
}
} // namespace

TEST(StructFormula, BuildsFromTextAndWritesBack) {
    struct Case {
        const char* text;
        // Passed to build beside the text. With 6 and 7 a plain C becomes ¹³C, since 6 + 7 = 13,
        // while n = 0 leaves it unmarked. A mass number in the text wins: !U13!NC with 6 and 8
        // stays 13, not 14.
        int64_t z, n;
        const char* display;
        const char* descriptive;
        const char* atoms;
        // Compared as a whole, so the order and number of error messages count too. An empty list
        // demands that nothing is logged at error level.
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"NaOH", 0, 0, "NaOH", "NaOH", "ANa0x1 AO0x1 AH0x1 ", {}},
        {"!U13!NCH!L4!N", 0, 0, "¹³CH₄", "!U13!NCH!L4!N", "IC13x1 AH0x4 ", {}},
        {"C", 6, 7, "¹³C", "!U13!NC", "IC13x1 ", {}},
        {"C", 6, 0, "C", "C", "AC0x1 ", {}},
        {"!U13!NC", 6, 8, "¹³C", "!U13!NC", "IC13x1 ", {}},
        {"!U2!NH", 1, 1, "H", "H", "AH0x1 ", {}},
        {"!U99!NC", 0, 0, "C", "C", "AC0x1 ",
         {"StructFormula.descriptiveString2strcuturalFormula: Isotope corresponding to a = 99 does not exist!"}},
        {"(CH!L3!N)!L2!NO", 0, 0, "(CH₃)₂O", "(CH!L3!N)!L2!NO", "L0x1 AC0x1 AH0x3 R0x2 AO0x1 ", {}},
        {"(C)!L2!N", 0, 0, "(C)₂", "(C)!L2!N", "L0x1 AC0x1 R0x2 ", {}},
        {"()", 0, 0, "()", "()", "L0x1 R0x1 ", {}},
        {"", 0, 0, "", "", "", {}},
        {"?", 0, 0, "?", "?", "U?0x1 ", {}},
        {"C!L0!N", 0, 0, "C", "C", "AC0x0 ", {}},
        {"C!L-2!N", 0, 0, "C", "C", "AC0x-2 ", {}},
        // Unreadable texts leave a marked blank entry.
        {"X", 0, 0, "?", "!U0!N?", "U?0x1 ",
         {"StructFormula.descriptiveString2strcuturalFormula: Invalid symbol string: X",
          "StructFormula.build(from:) compound is nil!"}},
        {"(OH", 0, 0, "?", "!U0!N?", "U?0x1 ",
         {"Invalid descriptive string: ) is missing!", "StructFormula.build(from:) compound is nil!"}},
        {"C!Z2!N", 0, 0, "?", "!U0!N?", "U?0x1 ",
         {"StructFormula.extractMultiplicity: Found unknown descriptor: !Z",
          "StructFormula.descriptiveString2strcuturalFormula: Invalid symbol string: Z",
          "StructFormula.build(from:) compound is nil!"}},
        {"!U13", 0, 0, "?", "!U0!N?", "U?0x1 ",
         {"StructFormula.descriptiveString2strcuturalFormula: Invalid symbol string: ",
          "StructFormula.build(from:) compound is nil!"}},
        {"C!", 0, 0, "?", "!U0!N?", "U?0x1 ",
         {"StructFormula.extractMultiplicity: Found unknown descriptor: !",
          "StructFormula.extractMassNumber: Found unknown descriptor: !",
          "StructFormula.descriptiveString2strcuturalFormula: Invalid symbol string: ",
          "StructFormula.build(from:) compound is nil!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Created inside the loop and before build, so that it catches the messages of this row
        // and none from the row before.
        TestLog::LogCapture log("Chemistry", spdlog::level::err);
        StructFormula formula;
        int64_t degree = -1;
        formula.build(c.text, c.z, c.n, true, degree);
        EXPECT_EQ(formula.displayString(), c.display);
        EXPECT_EQ(formula.descriptiveString(), c.descriptive);
        EXPECT_EQ(summary(formula.atoms()), c.atoms);
        EXPECT_EQ(log.lines(), c.log);
    }
}

TEST(StructFormula, DegreesMassNumbersAndAtomTrees) {
    // Where the plus signs stand matters: K++ gives 2 at the end of the text, but 1 when (OH)
    // follows it.
    const std::pair<const char*, int64_t> degrees[] = {{"K++", 2}, {"K+", 1}, {"K++(OH)", 1}, {"(OH)K++", 2}};
    for (const auto& [text, expected] : degrees) {
        int64_t degree = 0;
        ASSERT_TRUE(StructFormula::descriptiveString2strcuturalFormula(text, degree)) << text;
        EXPECT_EQ(degree, expected) << text;
    }
    int64_t degree = 0;
    EXPECT_FALSE(StructFormula::descriptiveString2strcuturalFormula("Na+", degree));

    // Counts do not enter the mass number of a compound.
    const auto compound = StructFormula::compound(
        1, {StructFormula::entry("C", 2, 6, 7, true), StructFormula::entry("O", 1, 8, 10, true)}, true);
    // 13 for the carbon plus 18 for the oxygen. Were the count of 2 included, the sum would be
    // 2·13 + 18 = 44.
    EXPECT_EQ(compound->a(), 31);

    // From atoms and back: groups become nodes, isotopes stay marked.
    const auto atoms = Molecule::parseDescriptiveString("(!U13!NCH!L3!N)!L2!NO").first.value();
    StructFormula tree;
    tree.build(atoms);
    EXPECT_EQ(tree.descriptiveString(), "(!U13!NC!U1!NH!L3!N)!L2!N!U16!NO");
    // The rewritten text now marks H with 1 and O with 16, which the source text did not, yet both
    // must give equal molecules.
    EXPECT_EQ(Molecule::ofStructFormula(tree, 0), Molecule::ofDescriptiveString("(!U13!NCH!L3!N)!L2!NO", 0));

    TestLog::LogCapture log("Chemistry", spdlog::level::err);
    StructFormula open;
    // A left delimiter with no right one cannot form a group. The missing delimiter is logged
    // first, then the failed build.
    open.build(AtomList{Atom::ofType(AtomType::leftDelimiter, 1), Atom::fromText("C", 0, 1, AtomType::atom)});
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Stupid user! No right limiter",
                                                     "StructFormula.build(from:) compound is nil!"}));

    StructFormula lists;
    // The lists run in parallel, one position per element: C takes 6, 7 and count 1, which gives
    // ¹³C, and O takes 8, 0 and count 2, which gives an unmarked O₂.
    lists.build({"C", "O"}, {6, 8}, {7, 0}, {1, 2}, true);
    EXPECT_EQ(lists.displayString(), "¹³CO₂");
}
