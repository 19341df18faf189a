/*
 * Pins down the numbers and texts that stand for the chemistry enumerations in databases, keyed
 * coding, property lists and on screen. Raw values and presentation indices are two separate
 * numberings, and the texts read from property lists differ from those displayed, so a change to
 * one must not leak into another. Strict conversions return nothing or throw for an unknown value,
 * while the database route falls back to undefined. The colour test changes a shared colour table
 * and empties it again at its end.
 */
#include <gtest/gtest.h>

#include "Chemistry/elements/ElementEnumerations.hpp"
#include "Chemistry/elements/MoleculeCategory.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Chemistry;
using Support::DatabaseValue;
using Support::fromRaw;

TEST(ChemistryEnumerations, RawValuesWithGapsAndTheirDatabaseFallback) {
    // 99 is a real case here, so the strict conversion returns undefined itself and not an empty
    // optional.
    EXPECT_EQ(fromRaw<CrystalStructure>(99), CrystalStructure::undefined);
    EXPECT_EQ(Support::rawValue(CrystalStructure::undefined), 99);
    // 11 lies in the gap below 99. A plain range check against the largest raw value would wrongly
    // accept it.
    EXPECT_FALSE(fromRaw<CrystalStructure>(11));
    EXPECT_EQ(DatabaseValue<CrystalStructure>::fromDatabase(11), CrystalStructure::undefined);
    // 5 to 7 fall in the gap just below undefined, which is 8, and -1 lies below the valid values.
    for (int64_t raw : {5, 6, 7, -1}) {
        EXPECT_FALSE(fromRaw<MagneticOrdering>(raw)) << raw;
        EXPECT_EQ(DatabaseValue<MagneticOrdering>::fromDatabase(raw), MagneticOrdering::undefined);
    }
    EXPECT_EQ(fromRaw<MagneticOrdering>(8), MagneticOrdering::undefined);
    for (int64_t raw : {13, 27, -1}) {
        EXPECT_FALSE(fromRaw<MoleculeCategory>(raw)) << raw;
        EXPECT_EQ(DatabaseValue<MoleculeCategory>::fromDatabase(raw), MoleculeCategory::undefined);
    }
    EXPECT_FALSE(fromRaw<ElementCategory>(11));
    EXPECT_FALSE(fromRaw<StateOfMatter>(-1));
    // Keyed coding is the bare raw value; a number of no case fails to decode.
    EXPECT_EQ(Support::JSONEncoder().encode(std::vector<MoleculeCategory>{MoleculeCategory::pah}), "[26]");
    // Decoding is strict where the database is lenient: the same 11 that became undefined above
    // throws here.
    EXPECT_THROW(Support::JSONDecoder().decode<std::vector<CrystalStructure>>("[11]"), Support::DecodingError);
}

TEST(ChemistryEnumerations, PropertyListTextsAreExactAndCaseSensitive) {
    EXPECT_EQ(fromPropertyListText<CrystalStructure>("fcc"), CrystalStructure::fcc);
    EXPECT_FALSE(fromPropertyListText<CrystalStructure>("fcdc"));
    EXPECT_FALSE(fromPropertyListText<CrystalStructure>("Cubic"));
    // The accepted text starts with an invisible U+200B, so the plain word, which looks the same,
    // does not match.
    EXPECT_FALSE(fromPropertyListText<CrystalStructure>("rhombohedral"));
    EXPECT_EQ(fromPropertyListText<CrystalStructure>("\u200Brhombohedral"), CrystalStructure::rhombohedral);
    // The unknown case has no text of its own; callers get an empty optional and must supply the
    // default.
    EXPECT_FALSE(fromPropertyListText<ElementCategory>("unknown"));
    EXPECT_FALSE(fromPropertyListText<ElementCategory>("Noble Gas"));
    EXPECT_EQ(fromPropertyListText<ElementCategory>("noble gas"), ElementCategory::nobleGas);
    // The text read is "Artificial", while the text displayed for the same case, checked below, is
    // "Arteficial Element".
    EXPECT_EQ(fromPropertyListText<StateOfMatter>("Artificial"), StateOfMatter::arteficial);
    EXPECT_EQ(fromPropertyListText<StateOfMatter>("Gas"), StateOfMatter::gaseous);
    for (const char* text : {"Gaseous Element", "solid", "Unknown", ""})
        EXPECT_FALSE(fromPropertyListText<StateOfMatter>(text)) << text;
    // Display texts: five begin with U+200B, typos kept.
    EXPECT_EQ(description(CrystalStructure::cubic), "\u200B" "cubic");
    // Sizes count bytes, and U+200B takes three in UTF-8: 11 + 3 = 14.
    EXPECT_EQ(description(MagneticOrdering::diamagnetic).size(), std::string("diamagnetic").size() + 3);
    EXPECT_EQ(description(ElementCategory::diatomicNonmetal), "Diatomic Nonmetall");
    EXPECT_EQ(description(StateOfMatter::arteficial), "Arteficial Element");
}

TEST(ChemistryEnumerations, PresentationIndicesPutUndefinedFirst) {
    // Undefined has raw value 99 but index 0. Indices run without gaps, here from 0 to 11.
    EXPECT_EQ(index(CrystalStructure::undefined), 0);
    EXPECT_EQ(index(CrystalStructure::monoclinic), 11);
    EXPECT_EQ(fromIndex<CrystalStructure>(0), CrystalStructure::undefined);
    EXPECT_FALSE(fromIndex<CrystalStructure>(12));
    // 5 is valid as an index although it is no raw value of this enumeration.
    EXPECT_EQ(fromIndex<MagneticOrdering>(5), MagneticOrdering::nonmagnetic);
    EXPECT_FALSE(fromIndex<MagneticOrdering>(-1));
    EXPECT_EQ(MoleculeCategoryInfo::fromIndex(1), MoleculeCategory::metal);
    // 26 is the raw value of pah, yet the 26 categories have indices 0 to 25 only.
    EXPECT_FALSE(MoleculeCategoryInfo::fromIndex(26));
    EXPECT_FALSE(MoleculeCategoryInfo::fromIndex(-1));
    // Shows that no category is missing from the presentation order or appears under a wrong
    // index.
    for (auto c : Support::allCases<MoleculeCategory>())
        EXPECT_EQ(MoleculeCategoryInfo::fromIndex(MoleculeCategoryInfo::index(c)), c);
    const auto sorted = MoleculeCategoryInfo::sortedDescriptions();
    ASSERT_EQ(sorted.size(), 26u);
    // Taking nine items relies on the size assertion above. The order is a chosen one, not
    // alphabetical: "Metal Oxide" precedes "Akali Metal".
    const std::vector<std::string_view> head(sorted.begin(), sorted.begin() + 9);
    EXPECT_EQ(head, (std::vector<std::string_view>{"Undefined", "Metal", "Metal Oxide", "Akali Metal", "Cluster Ion",
                                                   "Metal Cluster Ion", "Hydrogen Cluster Ion", "Carbon Cluster Ion",
                                                   "Water Cluster Ion"}));
    EXPECT_EQ(sorted.back(), "Functional Group");
}

TEST(ChemistryEnumerations, MoleculeCategoryNamesHelpAndColours) {
    // Names are matched letter for letter, including the doubled r at the end of this one.
    EXPECT_FALSE(MoleculeCategoryInfo::fromName("saltWaterCluster"));
    EXPECT_EQ(MoleculeCategoryInfo::fromName("saltWaterClusterr"), MoleculeCategory::saltWaterCluster);
    EXPECT_TRUE(MoleculeCategoryInfo::helpText(MoleculeCategory::cluster).empty());
    EXPECT_TRUE(MoleculeCategoryInfo::helpText(MoleculeCategory::peptide).starts_with(
        "Peptides are short chains of amino acids linked by peptide (amide) bonds."));
    EXPECT_TRUE(MoleculeCategoryInfo::isHydrogenFree(MoleculeCategory::metalOxide));
    EXPECT_FALSE(MoleculeCategoryInfo::isHydrogenFree(MoleculeCategory::waterCluster));
    EXPECT_TRUE(MoleculeCategoryInfo::isSingleSpecies(MoleculeCategory::pah));
    EXPECT_FALSE(MoleculeCategoryInfo::isSingleSpecies(MoleculeCategory::functionalGroup));

    // Must be read before setColors: with no colours set, metal falls back to the label colour.
    EXPECT_EQ(MoleculeCategoryInfo::color(MoleculeCategory::metal), labelColor());
    const auto table = MoleculeCategoryInfo::defaultColorTable();
    ASSERT_EQ(table.size(), 26u);
    // These two categories share a default colour, which gives the check after setColors a pair to
    // compare.
    EXPECT_EQ(table.at(MoleculeCategory::metal), table.at(MoleculeCategory::heavyAmmoniaCluster));
    EXPECT_EQ(table.at(MoleculeCategory::organicCluster).colorCase(), Colours::ColorCase::scarletCrayola);
    const auto colors = MoleculeCategoryInfo::defaultColors();
    // Eight-bit channels are scaled to the range 0 to 1 by dividing by 255; the last component is
    // full opacity.
    EXPECT_EQ(colors.at(MoleculeCategory::organicCluster), PlatformColor::sRGB(252 / 255.0, 40 / 255.0, 71 / 255.0, 1));
    MoleculeCategoryInfo::setColors(colors);
    EXPECT_EQ(MoleculeCategoryInfo::color(MoleculeCategory::metal),
              MoleculeCategoryInfo::color(MoleculeCategory::heavyAmmoniaCluster));
    EXPECT_NE(MoleculeCategoryInfo::color(MoleculeCategory::metal), labelColor());
    EXPECT_EQ(MoleculeCategoryInfo::color(MoleculeCategory::undefined), labelColor());
    // The colours outlive the test, so the empty table brings back the fallback for whatever runs
    // next.
    MoleculeCategoryInfo::setColors({});
}
