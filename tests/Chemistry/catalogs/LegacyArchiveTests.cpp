/*
 * Checks the reading of archives in the old object-graph form, from single atoms, ratios and line
 * types up to whole catalogs. Reading is lenient about keys: missing or unusable values take a
 * default that depends on the field, but a catalog of another kind is refused. Single objects go
 * through root, which hands the archive's root object to LegacyArchive, while catalogs are read by
 * their own unarchive. The last test follows an old catalog through loading by name, which
 * replaces its file on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../CatalogDirectory.hpp"
#include "Chemistry/clusters/ClusterTypeLibrary.hpp"
#include "Chemistry/clusters/CompositionTypeLibrary.hpp"
#include "Chemistry/catalogs/LegacyArchives.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"

using namespace Chemistry;

namespace {

// The unarchiver is local, so the returned object has to stay usable after it is gone; the tests
// go on to decode nested objects from it.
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
    ASSERT_TRUE(LegacyArchive::isLineType(object));
    const LineType t = LegacyArchive::lineType(object);
    // An ASSERT, because the lines below index into the atoms and a short list has to stop the
    // test here.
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
    // Lower bound, centre and upper bound: a window of 0.5 on either side of 40.
    EXPECT_EQ(t.massRange, (std::vector<double>{39.5, 40.0, 40.5}));
    EXPECT_EQ(t.weight, 0.25);
    EXPECT_TRUE(t.isotopologue && t.canTrigger);
    EXPECT_EQ(t.degreeOfIonisation, 2);
    EXPECT_EQ(t.descriptiveString, "NaOH");
    EXPECT_EQ(t.descriptiveName, "sodium hydroxide");
    EXPECT_EQ(t.pubChem, "14798");
    // An ion type outside the known cases becomes cation and not undefined, so after reading it
    // can't be told from a stored 0.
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
    // The cluster ion refers to its cluster type by UUID, so the type's own values are checked by
    // walking the archive again through its nested objects.
    ASSERT_TRUE(t.clusterIon->clusterTypeUUID);
    const auto type = LegacyArchive::clusterType(object.decodeObject("clusterIon").decodeObject("clusterType"));
    EXPECT_EQ(type.name, "WxH");
    EXPECT_EQ(type.group, "W");
    // The cluster side carries the identity of the built-in water. The ion side was read from the
    // archive and so has a new identity, which is why it must differ from the built-in hydrogen
    // cation below.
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
    // A missing lower line falls back to the built-in potassium-39, recognisable by its UUID
    // because a line read from the archive would get a new one.
    EXPECT_EQ(ratio.lower.uuid, LineType::potassium39().uuid);
    // A line type where a ratio is expected reads every key as missing.
    const auto object = root("legacy-line-type.archive");
    const auto none = LegacyArchive::ratio(object);
    // With the fallback for the lower line above, a ratio without usable keys reads as sodium-23
    // over potassium-39.
    EXPECT_EQ(none.upper.uuid, LineType::sodium23().uuid);
    // The opposite mix-up: a ratio read as a line type gives a complete value made of defaults and
    // doesn't throw. Callers that need to know what they hold have to ask isLineType first.
    const auto empty = LegacyArchive::lineType(root("legacy-ratio.archive"));
    EXPECT_EQ(empty.massRange, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(empty.degreeOfIonisation, 0);
    // A missing structure reads as cubic and not as undefined, so cubic in an old line type
    // doesn't prove that it was stored.
    EXPECT_EQ(empty.cristalStructure, CrystalStructure::cubic);
    EXPECT_TRUE(empty.molecule.atoms.empty());
    const auto cluster = LegacyArchive::clusterType(root("legacy-ratio.archive"));
    EXPECT_EQ(cluster.ionUUID, LineType::hydrogenCation().uuid);
    EXPECT_EQ(cluster.color, Color(Color::SystemColor::white));
    const auto atom = LegacyArchive::atom(root("legacy-ratio.archive"));
    // A missing atom type and an unusable one differ: no key gives leftDelimiter, while the stored
    // 9 in the line type test gives unknown.
    EXPECT_EQ(atom->type(), AtomType::leftDelimiter);
}

// An object graph that refers back to itself ends at a fixed depth.
TEST(LegacyArchive, CyclicGraphEnds) {
    // Returning at all is the main check, since a reader without a depth limit would recurse until
    // the stack ran out. The values near the root still have to arrive.
    const LineType t = LegacyArchive::lineType(root("legacy-cycle.archive"));
    EXPECT_EQ(t.shortName, "looped");
    ASSERT_TRUE(t.clusterIon);
    EXPECT_EQ(t.clusterIon->length, 2);
}

namespace {

// Gives the path and not the content, because the catalogs open their files themselves.
std::filesystem::path fixture(const std::string& file) {
    return std::filesystem::path(CORVALE_TEST_DATA) / "Chemistry" / file;
}

// What an old catalog object without any key reads as, for every kind: the
// values of a catalog made from nothing, but version 0 and no identifier.
template <typename Kind>
std::shared_ptr<Kind> expectCatalogFallbacks(const std::string& file, const Kind& fresh) {
    // Taken before reading, so that a save date at or after it shows that a missing date becomes
    // the time of reading.
    const auto before = Support::Date::now();
    const auto read = Kind::unarchive(fixture(file));
    EXPECT_TRUE(read) << file;
    // The ASSERT macros need a function returning void, so a failed read is reported above and
    // passed on as null. Callers have to ASSERT the result before using it.
    if (!read) return nullptr;
    EXPECT_EQ(read->name(), fresh.name()) << file;
    EXPECT_EQ(read->identifier(), "");
    EXPECT_EQ(read->version(), 0.0f);
    EXPECT_EQ(read->revision(), fresh.revision());
    EXPECT_GE(read->lastSaved(), before);
    EXPECT_EQ(read->lastRevisedBy(), "");
    // The fallback is this machine's identifier, which may be empty, so it is compared with a live
    // call and not with a fixed text.
    EXPECT_EQ(read->createdOn(), ChemistryInfo::id());
    EXPECT_FALSE(read->nameIDL());
    EXPECT_FALSE(read->privateAccess() || read->isDefault());
    EXPECT_NE(read->uuid(), Kind::unarchive(fixture(file))->uuid()); // a new one at every read
    return read;
}

} // namespace

TEST(LegacyArchive, CatalogsWithoutKeysTakeTheirDefaults) {
    const auto lines = expectCatalogFallbacks("legacy-empty-line-type-library.archive", LineTypeLibrary());
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->catalogItems().empty());
    EXPECT_FALSE(lines->catalogIsotopes());
    EXPECT_FALSE(lines->clusterCatalogUUID() || lines->clusterCatalogNameIDL());
    // The linked cluster catalog falls back piece by piece: its name comes from a fresh library,
    // its identifier is empty and its revision is 0.
    EXPECT_EQ(lines->clusterCatalogName(), LineTypeLibrary().clusterCatalogName());
    EXPECT_EQ(lines->clusterCatalogIdentifier(), "");
    EXPECT_EQ(lines->clusterCatalogRevision(), 0);

    const auto clusters = expectCatalogFallbacks("legacy-empty-cluster-type-library.archive", ClusterTypeLibrary());
    ASSERT_TRUE(clusters);
    EXPECT_TRUE(clusters->catalogItems().empty());

    // Not the default content: only the reserved type every composition catalog holds.
    const auto compositions = expectCatalogFallbacks("legacy-empty-composition-type-library.archive",
                                                     CompositionTypeLibrary(std::vector<CompositionType>{}));
    ASSERT_TRUE(compositions);
    ASSERT_EQ(compositions->catalogItems().size(), 1u);
    EXPECT_EQ(compositions->catalogItems()[0].typeId, 0);
}

TEST(LegacyArchive, CatalogsWithTheirOldItems) {
    const auto lines = LineTypeLibrary::unarchive(fixture("legacy-line-type-library.archive"));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->uuid().uuidString(), "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9"); // an NSUUID
    EXPECT_EQ(lines->name(), "Old Lines");
    EXPECT_EQ(lines->identifier(), "OLD-LINES");
    EXPECT_EQ(lines->createdOn(), "00:11:22:33:44:55");
    EXPECT_EQ(lines->version(), 2.0f);
    EXPECT_EQ(lines->revision(), 4);
    EXPECT_EQ(lines->lastSaved(), Support::Date(600000000.0));
    EXPECT_EQ(lines->lastRevisedBy(), "old program");
    EXPECT_EQ(lines->nameIDL(), "oldlines");
    EXPECT_TRUE(lines->privateAccess() && lines->isDefault() && lines->catalogIsotopes());
    EXPECT_EQ(lines->clusterCatalogUUID()->uuidString(), "6B1A2C3D-4E5F-4071-8293-A4B5C6D7E8F9");
    EXPECT_EQ(lines->clusterCatalogName(), "Old Clusters");
    EXPECT_EQ(lines->clusterCatalogNameIDL(), "oldclusters");
    EXPECT_EQ(lines->clusterCatalogIdentifier(), "OLD-CLUSTERS");
    EXPECT_EQ(lines->clusterCatalogRevision(), 2);
    // Both old class names of line types; the element that is no line type is left out.
    const auto items = lines->catalogItems();
    // Positions matter from here on: the skipped element leaves no gap, so the two line types sit
    // at 0 and 1 in archive order.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].shortName, "sodium");
    EXPECT_EQ(items[0].massRange, (std::vector<double>{22.5, 23.0, 23.5}));
    EXPECT_EQ(items[0].weight, 0.0); // text where a number belongs reads as missing
    EXPECT_EQ(items[1].note, "old water");
    EXPECT_EQ(items[1].molecule.atoms.size(), 2u);

    // "revision" holding text falls back, the old cluster type keeps its colour.
    const auto clusters = ClusterTypeLibrary::unarchive(fixture("legacy-cluster-type-library.archive"));
    ASSERT_TRUE(clusters);
    EXPECT_EQ(clusters->name(), "Old Clusters");
    // The fallback is the revision of a fresh library, so the expectation follows the class
    // default and no number is fixed here.
    EXPECT_EQ(clusters->revision(), ClusterTypeLibrary().revision());
    ASSERT_EQ(clusters->catalogItems().size(), 1u);
    const ClusterType clusterType = clusters->catalogItems()[0];
    EXPECT_EQ(clusterType.name, "WxNa");
    EXPECT_EQ(clusterType.clusterId, -1);
    EXPECT_EQ(clusterType.color.platformColor().green, 0.5);

    const auto compositions = CompositionTypeLibrary::unarchive(fixture("legacy-composition-type-library.archive"));
    ASSERT_TRUE(compositions);
    EXPECT_EQ(compositions->name(), "Old Compositions");
    // Looked up by type number, because the catalog also holds the reserved type and the item
    // without keys.
    const auto ice = compositions->compositionType(int64_t(9));
    ASSERT_TRUE(ice);
    EXPECT_EQ(ice->uuid.uuidString(), "A1B2C3D4-E5F6-4789-8ABC-DEF012345678");
    EXPECT_EQ(ice->name, "ICE TYPE 9");
    EXPECT_EQ(ice->dbID, 42);
    EXPECT_EQ(ice->mainTypeID, 1);
    EXPECT_EQ(ice->subTypeID, 9);
    EXPECT_EQ(ice->typeDescription, "an old ice");
    EXPECT_FLOAT_EQ(ice->density, 0.92f);
    EXPECT_EQ(ice->idlColorTable, 39);
    EXPECT_EQ(ice->idlColor, 200);
    EXPECT_NEAR(ice->color.platformColor().red, 0.25, 1e-9);
    EXPECT_TRUE(ice->privateAccess && ice->isDefault);
    // The item without keys, and the reserved type every composition catalog holds.
    const auto types = compositions->catalogItems();
    ASSERT_EQ(types.size(), 3u);
    // A missing type number reads as -1, which keeps such an item apart from the reserved type 0.
    // It is searched for so that the test doesn't depend on the order of the items.
    const auto bare = std::find_if(types.begin(), types.end(), [](const auto& t) { return t.typeId == -1; });
    ASSERT_NE(bare, types.end());
    EXPECT_EQ(bare->name, "");
    // Missing numbers of these optional fields stay absent and don't become 0.
    EXPECT_FALSE(bare->dbID || bare->idlColor || bare->idlColorTable);
    EXPECT_EQ(bare->color, Color(Color::SystemColor::systemRed));

    // Another kind's old catalog is no catalog of this kind.
    try {
        // Caught by hand because the error's case matters as well as its type; FAIL covers the
        // path where nothing is thrown.
        LineTypeLibrary::unarchive(fixture("legacy-cluster-type-library.archive"));
        FAIL();
    } catch (const TypeCatalogError& error) {
        EXPECT_EQ(error.errorCase(), TypeCatalogError::Case::unarchiveError);
    }
}

// Loading an old archive by name writes it again in the current form under a
// new identifier, and the sweep of that save removes the old file.
TEST(LegacyArchive, OldCatalogLoadedByNameIsRewritten) {
    const CatalogDirectory<ClusterTypeLibrary> directory("legacy");
    // Works on a copy, because loading removes the old file and would otherwise destroy the
    // fixture.
    std::filesystem::copy_file(fixture("legacy-cluster-type-library.archive"), directory.path / "Old Clusters");
    ClusterTypeLibrary library;
    ClusterTypeLibrary::Operations::loadArchive(library, "Old Clusters", "test");
    // The UUID survives the rewrite while the identifier is replaced: the UUID says which catalog
    // it is, the identifier names its file.
    EXPECT_EQ(library.uuid().uuidString(), "6B1A2C3D-4E5F-4071-8293-A4B5C6D7E8F9");
    EXPECT_TRUE(CatalogFiles::isUsableIdentifier(library.identifier()));
    EXPECT_EQ(library.version(), ClusterTypeLibrary::formatVersion);
    // Comparing the whole listing proves two things at once: the new file exists and the old one
    // is gone.
    EXPECT_EQ(directory.files(), std::vector<std::string>{library.identifier()});
    // Read again from disk, so the items are shown to be in the new file and not just in the
    // loaded library.
    const auto again = ClusterTypeLibrary::unarchive(directory.path / library.identifier());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->catalogItems().at(0).name, "WxNa");
    std::ifstream in(directory.path / library.identifier(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NO_THROW(Support::KeyedUnarchiver::unarchivedData(bytes)); // data at the root now
}
