/*
 * Reads stored archives through the `LegacyArchive` readers and compares the records field by
 * field. The readers accept an object of the wrong class and fill in defaults, so the tests feed
 * them matching, mismatched and cyclic archives. Built-in line types serve as markers: a record
 * with a built-in's identity came from a default, while an archived one gets a new identity at
 * each reading.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Chemistry/LegacyArchives.hpp"

using namespace Chemistry;

namespace {

// The file is opened in binary mode so that no byte is translated before unarchiving. A file that
// cannot be opened yields an empty byte vector here, not an error at this point.
Support::KeyedArchiveObject root(const std::string& file) {
    std::ifstream in(std::string(CORVALE_TEST_DATA) + "/Chemistry/" + file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Support::KeyedUnarchiver(bytes).rootObject();
}

} // namespace

// A line type of an old spectrum, with its molecule, alternatives, cluster
// ion, cluster type and measurements, and the defaults of what is out of range.
TEST(LegacyArchive, LineTypeWithItsNestedObjects) {
    const auto object = root("legacy-line-type.archive");
    // Checked first because `lineType` does not reject other classes; a wrong object would only
    // show up later as a row of default values.
    ASSERT_TRUE(LegacyArchive::isLineType(object));
    const LineType t = LegacyArchive::lineType(object);
    // The size is asserted, not just expected, because the lines below index into the vector.
    ASSERT_EQ(t.molecule.atoms.size(), 2u);
    EXPECT_EQ(t.molecule.atoms[0]->element()->symbol, "Na");
    EXPECT_EQ(t.molecule.atoms[0]->massNumber(), 23);
    EXPECT_EQ(t.molecule.atoms[0]->moleculeMass(), 0.0);
    EXPECT_FALSE(t.molecule.atoms[0]->moleculeAbundance());
    EXPECT_EQ(t.molecule.atoms[1]->type(), AtomType::unknown); // type 9
    EXPECT_EQ(t.molecule.abundance, 0.5);
    EXPECT_EQ(t.molecule.string, "!U23!NNaOH");
    ASSERT_TRUE(t.alternatives);
    ASSERT_EQ(t.alternatives->size(), 2u); // "alternatives" replaces "alternative"
    EXPECT_EQ((*t.alternatives)[1].string, "Z");
    EXPECT_EQ(t.massRange, (std::vector<double>{39.5, 40.0, 40.5}));
    EXPECT_EQ(t.weight, 0.25);
    EXPECT_TRUE(t.isotopologue && t.canTrigger);
    EXPECT_EQ(t.degreeOfIonisation, 2);
    EXPECT_EQ(t.descriptiveString, "NaOH");
    EXPECT_EQ(t.descriptiveName, "sodium hydroxide");
    EXPECT_EQ(t.pubChem, "14798");
    EXPECT_EQ(t.ionType, Support::IonType::cation); // 5 reads as 0
    EXPECT_EQ(t.cristalStructure, CrystalStructure::undefined);
    EXPECT_EQ(t.magneticOrdering, MagneticOrdering::undefined);
    EXPECT_EQ(t.meltingPoint.value, 596.0);
    EXPECT_EQ(t.meltingPoint.unit->symbol(), "K");
    EXPECT_EQ(t.boilingPoint.value, 0.0);
    ASSERT_TRUE(t.brinellHardness);
    EXPECT_EQ(t.brinellHardness->front().value, 0.69);
    EXPECT_FALSE(t.vickersHardness);

    ASSERT_TRUE(t.clusterIon);
    EXPECT_EQ(t.clusterIon->length, 3);
    ASSERT_TRUE(t.clusterIon->clusterTypeUUID);
    // The cluster ion keeps only the UUID of its type, so the type's own fields are checked by
    // decoding the nested object again.
    const auto type = LegacyArchive::clusterType(object.decodeObject("clusterIon").decodeObject("clusterType"));
    EXPECT_EQ(type.name, "WxH");
    EXPECT_EQ(type.group, "W");
    EXPECT_EQ(type.clusterUUID, LineType::water().uuid);
    EXPECT_EQ(type.clusterId, -1);
    EXPECT_NE(type.ionUUID, LineType::hydrogenCation().uuid); // the archived ion, read afresh
    EXPECT_EQ(type.color, Color(Colours::PlatformColor::calibratedRGB(0, 0.5, 1, 1)));
    // Each reading makes new identities.
    EXPECT_NE(LegacyArchive::molecule(object.decodeObject("molecule")).id,
              LegacyArchive::molecule(object.decodeObject("molecule")).id);
}

TEST(LegacyArchive, RatioDefaultsAndObjectsOfOtherClasses) {
    const auto ratio = LegacyArchive::ratio(root("legacy-ratio.archive"));
    EXPECT_EQ(ratio.upper.molecule.string, "!U12!NC");
    EXPECT_EQ(ratio.lower.uuid, LineType::potassium39().uuid);
    // A line type where a ratio is expected reads every key as missing.
    const auto object = root("legacy-line-type.archive");
    // The missing upper line falls back to sodium-23, while the lower one falls back to
    // potassium-39 as above.
    const auto none = LegacyArchive::ratio(object);
    EXPECT_EQ(none.upper.uuid, LineType::sodium23().uuid);
    const auto empty = LegacyArchive::lineType(root("legacy-ratio.archive"));
    EXPECT_EQ(empty.massRange, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(empty.degreeOfIonisation, 0);
    // A missing structure reads as cubic, unlike the undefined structure that the line type
    // archive gives in the first test.
    EXPECT_EQ(empty.cristalStructure, CrystalStructure::cubic);
    EXPECT_TRUE(empty.molecule.atoms.empty());
    const auto cluster = LegacyArchive::clusterType(root("legacy-ratio.archive"));
    EXPECT_EQ(cluster.ionUUID, LineType::hydrogenCation().uuid);
    EXPECT_EQ(cluster.color, Color(Color::SystemColor::white));
    const auto atom = LegacyArchive::atom(root("legacy-ratio.archive"));
    // With no type stored the atom becomes a left delimiter, whereas the unlisted type 9 reads as
    // unknown.
    EXPECT_EQ(atom->type(), AtomType::leftDelimiter);
}

// An object graph that refers back to itself ends at a fixed depth.
TEST(LegacyArchive, CyclicGraphEnds) {
    // The outer levels must survive the cut: the name and the cluster ion of the first level are
    // still read.
    const LineType t = LegacyArchive::lineType(root("legacy-cycle.archive"));
    EXPECT_EQ(t.shortName, "looped");
    ASSERT_TRUE(t.clusterIon);
    EXPECT_EQ(t.clusterIon->length, 2);
}
