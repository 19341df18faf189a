/*
 * Walks the shipped default line library and holds each entry against two readers: the molecule
 * parser, which has to yield atoms and the abundance given as weight, and the line type reader,
 * which has to accept the same dictionary.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/elements/Molecule.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

using namespace Chemistry;

// Every entry of the shipped default line library names a formula that reads,
// with the natural abundance of that isotopologue as its weight.
TEST(DefaultLibrary, ShippedEntriesReadWithTheirAbundances) {
    const auto& url = ChemistryInfo::defaultLibraryURL();
    ASSERT_TRUE(url);
    std::ifstream in(*url, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto root = Support::PropertyListSerialization::value(bytes);
    ASSERT_EQ(root.kind(), Support::CodingValue::Kind::array);
    // Without a minimum size, an empty library would pass the loop below unchecked.
    EXPECT_GT(root.array().size(), 100u);
    size_t anions = 0;
    for (const auto& entry : root.array()) {
        const std::string formula = entry.find("molecule")->string();
        SCOPED_TRACE(formula);
        const auto [atoms, degree] = Molecule::parseDescriptiveString(formula);
        ASSERT_TRUE(atoms);
        EXPECT_FALSE(atoms->empty());
        const double weight = entry.find("weight")->numberAsDouble();
        // The tolerance scales with the weight because abundances can be tiny: 0.5 allows an error
        // of 5e-13, 1e-6 only 1e-18.
        EXPECT_NEAR(Molecule::ofDescriptiveString(formula, 0).abundance, weight, 1e-12 * weight);
        EXPECT_EQ(entry.find("ionisationDegree")->integer(), 1);
        // The comparison counts as 0 or 1, so the sum is the number of anions.
        anions += entry.find("polarity")->string() == "anion";
        const auto lineType = LineType::fromDefaultLibraryEntry(entry.dictionary(), 0.5);
        ASSERT_TRUE(lineType);
        EXPECT_EQ(lineType->weight, weight);
        EXPECT_GT(lineType->mass, 0);
    }
    EXPECT_EQ(anions, 1u); // the hydrogen anion
}
