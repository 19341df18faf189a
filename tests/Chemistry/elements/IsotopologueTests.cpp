/*
 * Checks how a formula is expanded into its isotopologues and how abundant each one is. A single
 * element expands into the multinomial compositions of its kept isotopes, and lists for several
 * elements are then combined by multiplying abundances, with a threshold that prunes along the
 * way. Expected values come from the reference data or from a made-up element whose abundances are
 * exact binary fractions. The last test works the other way round, computing the abundance of one
 * given isotopologue and comparing it with a full listing.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "../ChemistryFixtures.hpp"
#include "Chemistry/elements/Isotopologue.hpp"
#include "TestLog/LogCapture.hpp"

using namespace Chemistry;

namespace {

// Gives an empty reference for an unknown symbol, so callers that dereference the result must pass
// a listed one.
ElementRef element(const std::string& symbol) { return Element::element(std::optional<std::string_view>(symbol)); }

// A made-up element with two isotopes of abundance 0.75 and 0.25.
ElementRef twoIsotopeElement() {
    // Built once and then shared, so atoms made in separate calls refer to the same Element
    // object.
    static const auto e = [] {
        auto made = std::make_shared<Element>();
        made->symbol = "Qa";
        made->atomicNumber = 150;
        // Fields are atomic number, neutron number, mass and abundance, so the mass numbers are
        // 150 + 200 = 350 and 150 + 202 = 352.
        made->isotopes = {{150, 200, 350.0, 0.75}, {150, 202, 352.0, 0.25}};
        return ElementRef(made);
    }();
    return e;
}

// Turns a molecule into one count per kept isotope, in the order of kept, with 0 for an isotope
// that does not occur. One atom each of 350 and 352 gives {1, 1}. Matching is by mass number
// alone, so it suits molecules of a single element.
std::vector<int64_t> counts(const Molecule& molecule, const std::vector<Isotope>& kept) {
    std::vector<int64_t> result(kept.size(), 0);
    for (const auto& atom : molecule.atoms)
        for (size_t i = 0; i < kept.size(); ++i)
            if (kept[i].massNumber() == atom->massNumber()) result[i] += atom->multiplicity();
    return result;
}

} // namespace

TEST(Isotopologue, OneElementExpansionMatchesTheMultinomialReference) {
    for (const auto& expansion : chemistryReference()["expansions"]) {
        const std::string symbol = expansion["symbol"];
        const int64_t n = expansion["multiplicity"];
        SCOPED_TRACE(symbol + std::to_string(n));
        const auto atom = Atom::ofMassNumber(element(symbol), 0, n);
        const auto list = Isotopologue::isotopologues(atom, false, std::nullopt, 0).value();
        const auto& rows = expansion["compositions"];
        // Must stop on a mismatch, because the loop indexes both lists with the same i. The order
        // of the compositions is therefore part of what is tested.
        ASSERT_EQ(list.size(), rows.size());
        const auto kept = Isotopologue::keptIsotopes(*element(symbol), 0);
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(counts(list[i], kept), rows[i][0].get<std::vector<int64_t>>());
            EXPECT_NEAR(list[i].abundance, double(rows[i][1]), 1e-14);
        }
    }
}

TEST(Isotopologue, ThresholdsDropIsotopesAndCompositions) {
    const auto atom = Atom::make("Qa", twoIsotopeElement(), 0, 2, AtomType::isotope);
    const auto all = Isotopologue::isotopologues(atom, false, std::nullopt, 0).value();
    ASSERT_EQ(all.size(), 3u);
    // Two atoms with abundances 0.75 and 0.25: 0.75 x 0.75 = 0.5625, 2 x 0.75 x 0.25 = 0.375 and
    // 0.25 x 0.25 = 0.0625. These are exact in binary, so plain equality works.
    EXPECT_EQ(all[0].abundance, 0.5625);
    EXPECT_EQ(all[1].abundance, 0.375);
    EXPECT_EQ(all[1].atoms[0]->massNumber(), 350); // the first isotope's atom first
    EXPECT_EQ(all[2].abundance, 0.0625);
    // Both isotopes pass 0.1, but the composition at 0.0625 does not.
    EXPECT_EQ(Isotopologue::isotopologues(atom, false, std::nullopt, 0.1)->size(), 2u);
    // The second isotope lies exactly on the threshold and is dropped, so an isotope must exceed
    // it to be kept.
    const auto single = Isotopologue::isotopologues(atom, false, std::nullopt, 0.25).value();
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].atoms[0], atom); // fewer than two kept isotopes: the atom itself
    // An atom made from a type alone, or a negative multiplicity, yields no value at all, unlike
    // the zero multiplicity below.
    EXPECT_FALSE(Isotopologue::isotopologues(Atom::ofType(AtomType::atom, 2), false, std::nullopt, 0));
    EXPECT_FALSE(Isotopologue::isotopologues(Atom::make("Qa", twoIsotopeElement(), 0, -1, AtomType::isotope), false,
                                             std::nullopt, 0));
    // There is one way to choose no atoms: an empty molecule with abundance 1, which leaves a
    // product unchanged.
    const auto none = Isotopologue::isotopologues(Atom::make("Qa", twoIsotopeElement(), 0, 0, AtomType::isotope),
                                                  false, std::nullopt, 0).value();
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].atoms.empty());
    EXPECT_EQ(none[0].abundance, 1.0);
}

TEST(Isotopologue, PruningKeepsExactlyTheCompositionsAboveTheThreshold) {
    for (const auto& row : chemistryReference()["pruned"]) {
        const std::string symbol = row["symbol"];
        const double threshold = row["threshold"];
        SCOPED_TRACE(symbol + " " + std::to_string(threshold));
        const auto atom = Atom::ofMassNumber(element(symbol), 0, row["multiplicity"]);
        const auto list = Isotopologue::isotopologues(atom, false, std::nullopt, threshold).value();
        EXPECT_EQ(list.size(), row["count"].get<size_t>());
        // The start value must be 0.0; an integer 0 would make accumulate truncate each partial
        // sum.
        const double total = std::accumulate(list.begin(), list.end(), 0.0,
                                             [](double s, const Molecule& m) { return s + m.abundance; });
        // The total backs up the count: the right number of wrong compositions would give a
        // different sum.
        EXPECT_NEAR(total, double(row["total"]), 1e-12);
    }
    // Thirty tin atoms over ten isotopes would be 211 million compositions;
    // with a threshold the expansion stays small (how fast it is made is the
    // benchmarks' business).
    const auto tin = Isotopologue::isotopologues(Atom::ofMassNumber(element("Sn"), 0, 30), false, std::nullopt, 1e-5);
    ASSERT_TRUE(tin);
    const double total = std::accumulate(tin->begin(), tin->end(), 0.0,
                                         [](double s, const Molecule& m) { return s + m.abundance; });
    EXPECT_GT(total, 0.35);
    EXPECT_LE(total, 1.0);
    // Abundances add up to at most 1, so no more than 100,000 compositions could reach 1e-5; the
    // bound asks for far fewer.
    EXPECT_LT(tin->size(), 20000u);
    EXPECT_TRUE(std::all_of(tin->begin(), tin->end(), [](const Molecule& m) { return m.abundance >= 1e-5; }));
}

TEST(Isotopologue, CombiningFollowsTheListOrder) {
    // The molecules have no atoms, so only ids, abundances and list sizes show what combine did.
    auto make = [](double abundance) { return Molecule(std::nullopt, {}, abundance, 1, ""); };
    const MoleculeList a{make(0.5), make(0.25)};
    const MoleculeList b{make(0.5), make(0.1)};
    // The first list is the outer loop and the second the inner one. The products are 0.25, 0.05,
    // 0.125 and 0.025, and the first two carry the ids of b's molecules.
    const auto combined = Isotopologue::combine(a, b, 0);
    ASSERT_EQ(combined.size(), 4u);
    EXPECT_EQ(combined[0].id, b[0].id);
    EXPECT_EQ(combined[1].id, b[1].id);
    EXPECT_EQ(combined[2].abundance, 0.125);
    // The two sides are not alike. An empty second list returns the first without applying the
    // threshold, so 0.5 and 0.25 survive 0.9, whereas an empty first list gives an empty result.
    EXPECT_EQ(Isotopologue::combine(a, {}, 0.9).size(), 2u); // taken unchanged
    EXPECT_TRUE(Isotopologue::combine(MoleculeList{}, b, 0).empty());
    EXPECT_EQ(Isotopologue::combine(make(0.01), MoleculeList{}, 0.5).size(), 1u);
    // Of the four products, 0.25 and 0.125 reach 0.1.
    EXPECT_EQ(Isotopologue::combine(a, b, 0.1).size(), 2u);
}

TEST(Isotopologue, FormulaListsAndTheirAsynchronousForm) {
    const auto water = Molecule::ofDescriptiveString("!U1!NH!L2!N!U16!NO", 0);
    const auto list = Isotopologue::ofMolecule(water).brother;
    const auto sync = Isotopologue::molecules(false, false, list, 0).value();
    // Two hydrogens over two isotopes give 3 compositions, and one oxygen over three isotopes
    // gives 3.
    EXPECT_EQ(sync.size(), 3u * 3u);
    EXPECT_EQ(int64_t(sync.size()), water.numberOfIsotopologues());
    double total = 0;
    for (const auto& m : sync) total += m.abundance;
    EXPECT_NEAR(total, 1.0, 1e-12);
    // The asynchronous form holds the same isotopologues, possibly in another order.
    const auto async = Isotopologue::moleculesAsync(false, false, list, 0).value();
    ASSERT_EQ(async.size(), sync.size());
    // Molecule equality ignores abundance, so this compares compositions alone.
    for (const auto& m : sync)
        EXPECT_EQ(std::count_if(async.begin(), async.end(), [&](const Molecule& x) { return x == m; }), 1);
    // Isotopes only: plain atoms are carried unexpanded.
    const auto mixed = Atom::mergedAtoms(AtomList{Atom::fromText("C", 0, 2, AtomType::atom)});
    EXPECT_EQ(Isotopologue::molecules(false, false, mixed, 0)->size(), 3u);
    EXPECT_FALSE(Isotopologue::molecules(false, false, std::nullopt, 0));
}

TEST(Molecule, IsotopologueAbundanceAgainstTheMultinomialReference) {
    for (const auto& row : chemistryReference()["abundances"]) {
        const std::string text = row[0];
        const double expected = row[1];
        // The tolerance is relative, since an absolute one would pass almost anything for very
        // rare isotopologues.
        EXPECT_NEAR(Molecule::ofDescriptiveString(text, 0).abundance, expected, 1e-12 * expected) << text;
    }
    // Nothing to compute: no isotope, or a multiplicity above the limit.
    EXPECT_EQ(Molecule::ofDescriptiveString("NaCl", 0).abundance, 1.0);
    EXPECT_EQ(Molecule::ofDescriptiveString("H!L2!NO", 0).abundance, 1.0);
    EXPECT_EQ(Molecule::ofDescriptiveString("!U13!NC!L21!N", 0).abundance, 1.0);
    // The limit is shared by the whole class and applies while the string is being parsed, so it
    // is raised before the next call and set back to 20 right after it.
    Molecule::setIsotopologueMultiplicityLimit(30);
    EXPECT_LT(Molecule::ofDescriptiveString("!U13!NC!L21!N", 0).abundance, 1e-40);
    Molecule::setIsotopologueMultiplicityLimit(20);
    // Counting is closed-form: thirty tin atoms without listing them.
    EXPECT_EQ(Molecule::ofDescriptiveString("Sn!L30!N", 0).numberOfIsotopologues(), 211915132);
    EXPECT_EQ(Molecule::ofDescriptiveString("!U120!NSn!L20!N", 0).abundance,
              Molecule::ofDescriptiveString("!U120!NSn!L20!N", 0).isotopologueAbundance(false, 0));
    // The threshold: an isotopic composition below it has no isotopologue to match.
    EXPECT_EQ(Molecule::ofDescriptiveString("!U13!NC!L20!N", 1e-10).abundance, 1.0);
    // The per-element probabilities multiply, and match a full listing.
    const auto sulfate = Molecule::ofDescriptiveString("!U32!NS!U34!NS!U16!NO!L4!N", 0);
    const auto listed = Isotopologue::molecules(false, false, Isotopologue::ofMolecule(sulfate).brother, 0).value();
    // The search goes by composition only, so the abundances compared below were obtained
    // independently.
    const auto found = std::find_if(listed.begin(), listed.end(), [&](const Molecule& m) { return m == sulfate; });
    ASSERT_NE(found, listed.end());
    EXPECT_DOUBLE_EQ(found->abundance, sulfate.abundance);
}
