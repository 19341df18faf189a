/*
 * Covers Molecule from its text form to its JSON form. parseDescriptiveString turns a descriptive
 * string into atom tokens and a degree, ofDescriptiveString builds a complete molecule from the
 * same notation, and formulaStringIDL writes the notation back. Tables of cases fix the accepted
 * spellings and the exact log messages for malformed ones. The remaining tests check masses,
 * counting, equality, combining, ordering and the keyed form, including which parts of a molecule
 * do not count for equality.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../ChemistryFixtures.hpp"
#include "Chemistry/elements/Molecule.hpp"
#include "TestLog/LogCapture.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Chemistry;

namespace {
// "symbol type massNumber multiplicity" per token, types as letters (a atom, i isotope, ( ) delimiters).
std::string tokens(const AtomList& atoms) {
    std::string text;
    for (const auto& a : atoms) {
        // Delimiters have no element, so they print without a symbol, as in "(0x1". Two hydrogen-1
        // atoms print as "Hi1x2".
        const auto e = a->element();
        const char* type = a->type() == AtomType::atom ? "a" : a->type() == AtomType::isotope ? "i"
                           : a->type() == AtomType::leftDelimiter                       ? "("
                           : a->type() == AtomType::rightDelimiter                      ? ")"
                                                                                        : "?";
        text += (e ? e->symbol : std::string()) + type + std::to_string(a->massNumber()) + "x" +
                std::to_string(a->multiplicity()) + " ";
    }
    return text;
}
} // namespace

TEST(DescriptiveString, ReadsAndWritesBack) {
    struct Case {
        const char* text;
        const char* tokens;
        // The number of plus signs directly after a symbol, but at least 1: "Fe++" gives 2, while
        // "Na+" and "Na" both give 1.
        int64_t degree;
        const char* written; // formulaStringIDL of the tokens
        const char* display;
    };
    // One marked isotope makes the unmarked atoms isotopes too: "!U13!NCH!L4!N" reads its
    // hydrogens as hydrogen-1. A mass number of 0 or below leaves a plain atom, while an unlisted
    // one such as 99 is kept. !D counts like !L but is written back as !L, and a count may lack
    // its closing !N at the end of the text. Counts of 0 and -2 stay in the tokens, although the
    // written forms omit them.
    const Case cases[] = {
        {"NaOH", "Naa0x1 Oa0x1 Ha0x1 ", 1, "NaOH", "NaOH"},
        {"H!L2!NO", "Ha0x2 Oa0x1 ", 1, "H!L2!NO", "H₂O"},
        {"C!L6!NH!L14!NN!L2!NO!L2!N", "Ca0x6 Ha0x14 Na0x2 Oa0x2 ", 1, "C!L6!NH!L14!NN!L2!NO!L2!N", "C₆H₁₄N₂O₂"},
        {"!U16!NO", "Oi16x1 ", 1, "!U16!NO", "¹⁶O"},
        {"!U1!NH!L2!N!U16!NO", "Hi1x2 Oi16x1 ", 1, "!U1!NH!L2!N!U16!NO", "¹H₂¹⁶O"},
        {"(H!L2!NO)!L2!NNa", "(0x1 Ha0x2 Oa0x1 )0x2 Naa0x1 ", 1, "(H!L2!NO)!L2!NNa", "(H₂O)₂Na"},
        {"Fe++", "Fea0x1 ", 2, "Fe", "Fe"},
        {"Na+", "Naa0x1 ", 1, "Na", "Na"},
        {"Fe+!L2!N", "Fea0x2 ", 1, "Fe!L2!N", "Fe₂"},
        {"!U13!NCH!L4!N", "Ci13x1 Hi1x4 ", 1, "!U13!NC!U1!NH!L4!N", "¹³C¹H₄"},
        {"CH!L3!N!U18!NO", "Ci12x1 Hi1x3 Oi18x1 ", 1, "!U12!NC!U1!NH!L3!N!U18!NO", "¹²C¹H₃¹⁸O"},
        {"()", "(0x1 )0x1 ", 1, "()", "()"},
        {"", "", 1, "", ""},
        {"C!D3!N", "Ca0x3 ", 1, "C!L3!N", "C₃"},
        {"C!L0!N", "Ca0x0 ", 1, "C", "C"},
        {"C!L-2!N", "Ca0x-2 ", 1, "C", "C"},
        {"C!L6", "Ca0x6 ", 1, "C!L6!N", "C₆"},
        {"C!L6!", "Ca0x6 ", 1, "C!L6!N", "C₆"},
        {"!U99!NC", "Ci99x1 ", 1, "!U99!NC", "⁹⁹C"},
        {"!U0!NO", "Oa0x1 ", 1, "O", "O"},
        {"!U-3!NO", "Oa0x1 ", 1, "O", "O"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto [atoms, degree] = Molecule::parseDescriptiveString(c.text);
        ASSERT_TRUE(atoms);
        EXPECT_EQ(tokens(*atoms), c.tokens);
        EXPECT_EQ(degree, c.degree);
        // Both written forms come from the atoms, not from the text passed along: "C!D3!N" is
        // expected back as "C!L3!N".
        const Molecule molecule(std::nullopt, *atoms, 1, 1, c.text);
        EXPECT_EQ(molecule.formulaStringIDL(), c.written);
        EXPECT_EQ(molecule.formulaString(), c.display);
        // What the system writes reads back as the same molecule (counts below 1 are not written).
        if (std::all_of(atoms->begin(), atoms->end(), [](const AtomRef& a) { return a->multiplicity() >= 1; })) {
            // "C!L0!N" shows why the condition is needed: it is written as "C", which would read
            // back with a count of 1.
            EXPECT_EQ(Molecule::ofDescriptiveString(molecule.formulaStringIDL(), 0), molecule);
        }
    }
}

TEST(DescriptiveString, MalformedTextsFailWithTheirMessages) {
    struct Case {
        const char* text;
        // Some texts log an error and still parse. An unreadable number is reported but tolerated,
        // even one too large for the integer type.
        bool fails;
        std::vector<std::string> log;
    };
    // An unknown capital letter such as "X" fails without a message, whereas a character that
    // cannot start a symbol is named in the log. A plus is accepted only straight after a symbol,
    // so "Fe!L2!N+" and "(OH)+" fail. Several faults in one text give several messages, in the
    // order listed.
    const Case cases[] = {
        {"(OH", true, {"Invalid descriptive string (OH: ) is missing!"}},
        {"((OH)H)", true, {"Invalid descriptive string (OH: ) is missing!"}},
        {"H2O", true, {"Invalid symbol string H2O: 2"}},
        {"na", true, {"Invalid symbol string na: na"}},
        {"Na Cl", true, {"Invalid symbol string Na Cl:  "}},
        {"Cl-", true, {"Invalid symbol string Cl-: -"}},
        {"Fe!L2!N+", true, {"Invalid symbol string Fe!L2!N+: +"}},
        {"(OH)+", true, {"Invalid symbol string (OH)+: +"}},
        {"X", true, {}},
        {"CX", true, {}},
        {"!U16!NX", true, {}},
        {"!U16!N", true, {"Incomplete descriptive string !U16!N: !U16!N"}},
        {"!U16!", true, {"Incomplete descriptive string !U16!: !U16!"}},
        {"!U16O", true, {"Cannot convert string 16O into integer", "Incomplete descriptive string !U16O: !U16O"}},
        {"!U!NO", false, {"Cannot convert string  into integer"}},
        {"C!L!N", false, {"Cannot convert multiplicity string  into integer"}},
        {"C!L99999999999999999999!N", false, {"Cannot convert multiplicity string 99999999999999999999 into integer"}},
        {"H!L2!O", false, {"Invalid descriptive string H!L2!O: !N is missing!"}},
        {"C!Z2!N", true, {"Found unknown descriptor in C!Z2!N: !Z", "Invalid symbol string C!Z2!N: Z"}},
        // Texts that end where more must follow never read past their end.
        {"!", true, {"Found unknown descriptor: !", "Incomplete descriptive string !: !"}},
        {"Na!", true, {"Found unknown descriptor in Na!: !", "Found unknown descriptor: !",
                       "Incomplete descriptive string Na!: Na!"}},
        {"C!U13!N", true, {"Incomplete descriptive string C!U13!N: C!U13!N"}},
        {"!U13", true, {"Incomplete descriptive string !U13: !U13"}},
        {"(", true, {"Invalid descriptive string (: ) is missing!"}},
        {"\xff\xfe", true, {"Invalid symbol string \xff\xfe: \xff"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Created anew for each case, so messages of earlier cases do not count, and before the
        // parse, which does the logging.
        TestLog::LogCapture log("Chemistry", spdlog::level::err);
        const auto [atoms, degree] = Molecule::parseDescriptiveString(c.text);
        EXPECT_EQ(!atoms, c.fails);
        if (c.fails) {
            // Degree 0 marks failure; the texts that parse in the table above have at least 1.
            EXPECT_EQ(degree, 0);
        }
        // Compares the complete log, so an empty list asserts that nothing was reported.
        EXPECT_EQ(log.lines(), c.log);
    }
}

TEST(Molecule, MassesAgainstNIST) {
    for (const auto& row : chemistryReference()["masses"]) {
        const std::string text = row[0];
        // The tolerance is relative, one part in 1e9, so light and heavy molecules are held to the
        // same precision.
        EXPECT_NEAR(Molecule::ofDescriptiveString(text, 0).mass(), double(row[1]), 1e-9 * double(row[1])) << text;
    }
}

TEST(Molecule, CountsEqualityAndCombining) {
    // The factor after the bracket applies to the whole group: (2 + 1) x 2 + 1 = 7.
    EXPECT_EQ(Molecule::ofDescriptiveString("(H!L2!NO)!L2!NNa", 0).numberOfAtoms(), 7);
    const auto water = Molecule::ofDescriptiveString("!U1!NH!L2!N!U16!NO", 0);
    // Mass numbers times counts: 2 x 1 + 16 = 18. Plain atoms have mass number 0, which is why
    // plain water gives 0 below.
    EXPECT_EQ(water.nominalMass(), 18);
    EXPECT_TRUE(water.hasIsotopologues());
    const auto plainWater = Molecule::ofDescriptiveString("H!L2!NO", 0);
    EXPECT_FALSE(plainWater.hasIsotopologues());
    EXPECT_EQ(plainWater.nominalMass(), 0);
    EXPECT_FALSE(water == plainWater);
    EXPECT_EQ(Molecule::ofDescriptiveString("HHO", 0), plainWater); // merged composition
    EXPECT_FALSE(Molecule::ofDescriptiveString("OH!L2!N", 0) == plainWater); // tokens in order of first appearance
    // Abundance, multiplicity and string take no part in equality; both molecules have no atoms.
    EXPECT_TRUE(Molecule() == Molecule(std::nullopt, {}, 0.5, 3, "x"));

    const Molecule empty;
    EXPECT_EQ(empty.mass(), 0);
    EXPECT_EQ(empty.formulaString(), "");
    EXPECT_FALSE(empty.element());
    EXPECT_FALSE(empty.hasIsotopologues());

    // Abundances are set by hand so that the product is easy to recognise: 0.5 x 0.25 = 0.125.
    Molecule a = Molecule::ofDescriptiveString("Na", 0);
    a.abundance = 0.5;
    Molecule b = Molecule::ofDescriptiveString("Cl", 0);
    b.abundance = 0.25;
    const Molecule sum = a + b;
    // The sum keeps the id and string of its left operand, so its string remains "Na" although it
    // also holds chlorine.
    EXPECT_EQ(sum.id, a.id);
    EXPECT_EQ(sum.string, "Na");
    EXPECT_EQ(sum.abundance, 0.125);
    EXPECT_EQ(sum.atoms[1], b.atoms[0]); // shared atom objects

    const auto three = Atom::fromText("O", 0, 3, AtomType::atom);
    const auto single = Molecule::ofAtom(three);
    // The count is now on both the atom and the molecule, but the mass below applies it once: 3
    // times the atomic weight, not 9.
    EXPECT_EQ(single.multiplicity, 3);
    EXPECT_FALSE(single.isElement());
    EXPECT_EQ(single.atomicNumber(), 8);
    EXPECT_DOUBLE_EQ(single.mass(), 3 * three->element()->atomicWeight);

    const auto oxygen16 = Molecule::ofDescriptiveString("!U16!NO", 0);
    // Atom objects can be shared between molecules, so stripping must work on new atoms: the
    // original keeps its isotope type. The mass number 16 stays even on the plain atom.
    const auto stripped = oxygen16.withoutIsotopes();
    EXPECT_EQ(stripped.atoms[0]->type(), AtomType::atom);
    EXPECT_EQ(stripped.atoms[0]->massNumber(), 16);
    EXPECT_EQ(oxygen16.atoms[0]->type(), AtomType::isotope);

    Molecule inserted = plainWater;
    // An index equal to the size appends. The copy keeps plainWater itself unchanged.
    inserted.insert(Atom::fromText("Na", 0, 1, AtomType::atom), inserted.atoms.size());
    EXPECT_EQ(inserted.formulaString(), "H₂ONa");

    std::vector<Molecule> sorted{Molecule::ofDescriptiveString("Fe", 0), Molecule::ofDescriptiveString("H", 0),
                                 Molecule::ofDescriptiveString("C", 0)};
    std::sort(sorted.begin(), sorted.end());
    // The order is not alphabetical, which would have put C first.
    EXPECT_EQ(sorted.front().formulaString(), "H");
    EXPECT_EQ(sorted.back().formulaString(), "Fe");
    EXPECT_TRUE(water.description().starts_with("¹H₂¹⁶O mass: 18.0105647u abundance: 0.99734"));
}

TEST(Molecule, KeyedFormAndJSONText) {
    const auto water = Molecule::ofDescriptiveString("(H!L2!NO)!L2!NNa", 0);
    // The brackets matter here: delimiter tokens have no element and must survive the round trip
    // as well.
    const std::string json = water.jsonString().value();
    const auto back = Support::JSONDecoder().decode<Molecule>(json);
    EXPECT_EQ(back, water);
    // Checked separately, because equality does not cover the string.
    EXPECT_EQ(back.id, water.id);
    EXPECT_EQ(back.string, water.string);
    // Fixes the order of the keys as well: "id" comes first, then "atoms".
    EXPECT_TRUE(json.starts_with("{\"id\":\"" + water.id.uuidString() + "\",\"atoms\":["));
    // Without "id" each decoding takes a new one; without "string" decoding fails.
    const std::string noID = R"({"atoms":[],"abundance":1,"multiplicity":1,"string":""})";
    EXPECT_NE(Support::JSONDecoder().decode<Molecule>(noID).id, Support::JSONDecoder().decode<Molecule>(noID).id);
    EXPECT_THROW(Support::JSONDecoder().decode<Molecule>(R"({"atoms":[],"abundance":1,"multiplicity":1})"),
                 Support::DecodingError);
    Molecule broken = water;
    // JSON has no notation for NaN, so jsonString returns an empty optional and does not let an
    // error escape.
    broken.abundance = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(broken.jsonString());
}
