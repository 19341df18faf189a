/*
 * Takes six catalog kinds through one template, which unarchives the stored sample, archives the
 * result into a scratch directory and compares the two files byte for byte. The template also
 * checks header values that the samples share and hands the catalog back. The test then checks
 * values that belong to one kind, so a field that is read wrongly yet written back the same way
 * still shows up. The scratch directory must outlive the template calls, since they write into it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "Chemistry/clusters/ClusterTypeLibrary.hpp"
#include "Chemistry/clusters/CompositionTypeLibrary.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Chemistry/samples/ReferenceLibrary.hpp"
#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "Chemistry/samples/Target.hpp"

using namespace Chemistry;
namespace fs = std::filesystem;

// tests/data/Chemistry/stored-catalogs holds one archive of each catalog kind
// as an earlier build wrote it (every header value set, nameIDL absent for the
// target, a few items each). Reading one and archiving it again must give the
// same bytes: the keys, their order and their values are the stored form.
namespace {

std::vector<uint8_t> bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path stored(const std::string& kind) {
    return fs::path(CORVALE_TEST_DATA) / "Chemistry" / "stored-catalogs" / kind;
}

// The process id in the path keeps test processes that run at the same time out of each other's
// files. The destructor removes the directory even when a failed assertion returns early.
struct Scratch {
    fs::path path = fs::temp_directory_path() / ("stored-catalogs-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(path); }
    ~Scratch() { fs::remove_all(path); }
};

template <typename Kind>
std::shared_ptr<Kind> readAndRewrite(const Scratch& scratch, size_t items) {
    // typeName serves both as the name of the stored sample and as that of the rewritten file, so
    // changing it means renaming the sample.
    const auto read = TypeCatalog<Kind>::unarchive(stored(std::string(Kind::typeName)));
    EXPECT_TRUE(read) << Kind::typeName;
    if (!read) return nullptr;
    const fs::path again = scratch.path / std::string(Kind::typeName);
    TypeCatalog<Kind>::archive(*read, again);
    EXPECT_EQ(bytes(stored(std::string(Kind::typeName))), bytes(again)) << Kind::typeName;
    EXPECT_EQ(read->version(), 2.5f) << Kind::typeName;
    EXPECT_EQ(read->lastRevisedBy(), "tester") << Kind::typeName;
    EXPECT_TRUE(read->privateAccess()) << Kind::typeName;
    // items counts only for a kind that has catalogItems(); for another kind this check drops out
    // and the argument is ignored.
    if constexpr (requires { read->catalogItems(); }) EXPECT_EQ(read->catalogItems().size(), items) << Kind::typeName;
    return read;
}

} // namespace

TEST(StoredCatalogForm, EveryKindReadsAndWritesItsStoredArchiveUnchanged) {
    const Scratch scratch;
    const auto clusters = readAndRewrite<ClusterTypeLibrary>(scratch, 1);
    const auto compositions = readAndRewrite<CompositionTypeLibrary>(scratch, 7);
    const auto lines = readAndRewrite<LineTypeLibrary>(scratch, 3);
    const auto references = readAndRewrite<ReferenceLibrary>(scratch, 0);
    const auto spectrum = readAndRewrite<SpectrumTemplate>(scratch, 1);
    const auto target = readAndRewrite<Target>(scratch, 1);
    // The helper returns null when a sample cannot be read, so this stops the test before the
    // dereferences below.
    ASSERT_TRUE(clusters && compositions && lines && references && spectrum && target);

    EXPECT_EQ(clusters->uuid().uuidString(), "00000000-0000-4000-8000-000000000002");
    EXPECT_EQ(clusters->nameIDL(), "Clusters_idl");
    EXPECT_EQ(compositions->revision(), 7);
    EXPECT_EQ(lines->identifier(), "Lines-ident");
    EXPECT_EQ(lines->clusterCatalogName(), "Clusters");
    EXPECT_EQ(lines->clusterCatalogRevision(), 4);
    EXPECT_FALSE(lines->clusterCatalogNameIDL());
    EXPECT_FALSE(lines->catalogIsotopes());
    EXPECT_EQ(references->id().uuidString(), "00000000-0000-4000-8000-000000000004");
    ASSERT_EQ(references->references().size(), 1u);
    EXPECT_EQ(references->references()[0].title, "On dust");
    EXPECT_EQ(spectrum->notes(), "some notes");
    EXPECT_EQ(spectrum->createdOn(), "machine-A");
    EXPECT_EQ(target->type(), TargetType::ice);
    EXPECT_EQ(target->material(), "gold");
    EXPECT_EQ(target->soluteID(1)->uuidString(), "00000000-0000-4000-8000-000000000602");
    EXPECT_FALSE(target->soluteID(2));
    EXPECT_EQ(target->references().size(), 1u);
    EXPECT_FALSE(target->nameIDL());
}
