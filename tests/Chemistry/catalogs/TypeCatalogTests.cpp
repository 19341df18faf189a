/*
 * Exercises the archive operations of a catalog type through TestCatalog: the file format, saving
 * with its sweep of older copies, deletion and loading. A Directory object at the head of the
 * tests that touch the disk gives them a folder, and save, load and delete work against that
 * folder and the name indexes in TestCatalog::state(). That state belongs to the type, not to one
 * catalog, so a test that clears the directory has to set it again before it can save. The sweep's
 * choices are tested apart, on plain lists without files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "../CatalogDirectory.hpp"
#include "TestLog/LogCapture.hpp"
#include "../TestCatalog.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/storage/ReferenceDatabaseError.hpp"

using namespace Chemistry;
namespace fs = std::filesystem;
using Ops = TestCatalog::Operations;

namespace {

using Directory = CatalogDirectory<TestCatalog>;

std::shared_ptr<TestCatalog> catalog(const std::string& name, std::vector<std::string> items = {}) {
    auto made = std::make_shared<TestCatalog>();
    made->setName(name);
    made->setItems(std::move(items));
    return made;
}

// The program sits between single quotes in a shell command, so it must hold none itself, and the
// path goes in unquoted, so it must hold no spaces. What comes back is standard output with the
// newline that print adds, which is why the expected text ends with one.
std::string python(const std::string& program, const fs::path& argument) {
    const std::string command = "/usr/bin/python3 -c '" + program + "' " + argument.string();
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

const fs::path testData = fs::path(CORVALE_TEST_DATA) / "Chemistry";

} // namespace

TEST(TypeCatalog, ArchivesAreKeyedArchivesOfABinaryPropertyList) {
    Directory directory("format");
    auto ices = catalog("Ices", {"H!L2!NO", "CO"});
    Ops::save(*ices, "tester", true);
    EXPECT_EQ(ices->revision(), 1);
    EXPECT_EQ(ices->lastRevisedBy(), "tester");
    ASSERT_EQ(directory.files(), std::vector<std::string>{ices->identifier()});
    const fs::path file = directory.path / ices->identifier();
    // The root entry in $top is a UID whose data indexes $objects. The object found there is
    // itself the bytes of a second binary property list, hence the second loads call. Listing its
    // keys pins their order as well as their names; nameIDL is not among them because this catalog
    // has none.
    EXPECT_EQ(python("import plistlib,sys; a=plistlib.load(open(sys.argv[1],\"rb\")); "
                     "r=a[\"$objects\"][a[\"$top\"][\"root\"].data]; "
                     "print(a[\"$archiver\"], r[:8], list(plistlib.loads(r)), plistlib.loads(r)[\"catalogItems\"])",
                     file),
              "NSKeyedArchiver b'bplist00' ['name', 'identifier', 'version', 'revision', 'lastSaved', "
              "'lastRevisedBy', 'catalogItems', 'uuid', 'createdOn', 'privateAccess', 'isDefault'] ['H!L2!NO', 'CO']\n");
    const auto back = Ops::unarchive(file);
    EXPECT_EQ(back->items(), ices->items());
    EXPECT_EQ(back->uuid(), ices->uuid());
    EXPECT_EQ(back->lastSaved(), ices->lastSaved());

    // An archive written by plistlib reads; a class object at the root does not.
    const auto fromPython = Ops::unarchive(testData / "test-catalog.archive");
    EXPECT_EQ(fromPython->name(), "Ices");
    EXPECT_EQ(fromPython->nameIDL(), "Ices.lib");
    EXPECT_EQ(fromPython->items(), (std::vector<std::string>{"H!L2!NO", "NH!L3!N"}));
    EXPECT_EQ(fromPython->revision(), 7);
    try {
        Ops::unarchive(testData / "class-root.archive");
        FAIL();
    } catch (const TypeCatalogError& error) {
        EXPECT_EQ(error.errorCase(), TypeCatalogError::Case::unarchiveError);
        EXPECT_STREQ(error.what(), "Unarchive error");
    }
    // A write that cannot replace the target leaves no temporary file behind.
    fs::create_directories(directory.path / "blocked" / "inside");
    EXPECT_THROW(Ops::archive(*ices, directory.path / "blocked"), TypeCatalogError);
    EXPECT_EQ(directory.files(), (std::vector<std::string>{ices->identifier(), "blocked"}));
}

TEST(TypeCatalog, SweepKeepsOneArchivePerNameAndDeletesOnlyOlderCopies) {
    using CatalogFiles::ArchiveFound;
    const Support::UUID a, b;
    const Support::Date nine(9 * 3600), ten(10 * 3600), eleven(11 * 3600);
    // found lists the archives with path, name, catalog UUID, time saved and whether the archive
    // has an identifier. kept is the file that the name ends up pointing to, stale holds the files
    // to delete, and others the files of other catalogs that stay.
    struct Case {
        const char* what;
        std::vector<ArchiveFound> found;
        std::optional<fs::path> written;
        std::string kept;
        std::vector<fs::path> stale, others;
    };
    // An identifier outweighs a later time, and times count only between archives that have one.
    // In the row about older copies, 2 and 4 are both from eleven, but 4 has no identifier, so 2
    // takes the name for b. Among a's copies 3 is best, with an identifier and ten o'clock, so it
    // stays while 1 (nine) and 4 (no identifier) go. In the last row a's file 2 wins the name; b's
    // 1 and 3 have no identifier, so the first listed, 1, stays and 3 goes.
    const Case cases[] = {
        {"later copy wins", {{"1", "X", a, eleven, true}, {"2", "X", a, ten, true}}, {}, "1", {"2"}, {}},
        {"later copy wins listed second", {{"1", "X", a, ten, true}, {"2", "X", a, eleven, true}}, {}, "2", {"1"}, {}},
        {"tie: first listed", {{"1", "X", a, ten, true}, {"2", "X", a, ten, true}}, {}, "1", {"2"}, {}},
        {"identifier beats none", {{"1", "X", a, eleven, false}, {"2", "X", a, ten, true}}, {}, "2", {"1"}, {}},
        {"neither: first listed", {{"1", "X", a, ten, false}, {"2", "X", a, eleven, false}}, {}, "1", {"2"}, {}},
        {"another catalog stays on disk", {{"1", "X", a, ten, true}, {"2", "X", b, eleven, true}}, {}, "2", {}, {"1"}},
        {"the file just written is kept", {{"1", "X", a, eleven, true}, {"2", "X", a, ten, true}}, {"2"}, "2", {"1"}, {}},
        {"older copies of a catalog that lost its name",
         {{"1", "X", a, nine, true}, {"2", "X", b, eleven, true}, {"3", "X", a, ten, true}, {"4", "X", a, eleven, false}},
         {}, "2", {"1", "4"}, {"3"}},
        {"another catalog's copies are weighed alone",
         {{"1", "X", b, ten, false}, {"2", "X", a, eleven, true}, {"3", "X", b, nine, false}}, {}, "2", {"3"}, {"1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto plan = CatalogFiles::planSweep(c.found, c.written);
        EXPECT_EQ(plan.archivesByName.at("X"), c.kept);
        EXPECT_EQ(plan.stale, c.stale);
        EXPECT_EQ(plan.otherCatalogs, c.others);
    }
}

TEST(TypeCatalog, SavingSweepsTheDirectory) {
    Directory directory("sweep");
    auto first = catalog("Ices");
    Ops::save(*first, std::nullopt, true);
    const std::string firstFile = first->identifier();
    // A copy of the same catalog under another file name, saved earlier: removed by the next save.
    auto oldCopy = first->copy();
    oldCopy->setIdentifier("old-copy");
    // A date of 0 and the same UUID as first make this a stale copy. archive() puts it on disk so
    // that the save below is the one to meet it.
    oldCopy->setLastSaved(Support::Date(0));
    Ops::archive(*oldCopy, directory.path / "old-copy");
    // Another catalog of the same name stays on disk.
    auto other = catalog("Ices");
    other->setIdentifier("other-catalog");
    Ops::archive(*other, directory.path / "other-catalog");
    // Hidden files and foreign files are neither read nor removed.
    std::ofstream(directory.path / ".hidden") << "x";
    std::ofstream(directory.path / "notes.txt") << "not an archive";

    TestLog::LogCapture log("Chemistry", spdlog::level::info);
    // The sweep compares the file just written with the rest: old-copy shares its UUID and goes,
    // other-catalog has its own UUID and stays, although both carry the name Ices.
    Ops::save(*first, "again", true);
    EXPECT_EQ(first->identifier(), firstFile);
    EXPECT_EQ(first->revision(), 2);
    EXPECT_EQ(directory.files(), (std::vector<std::string>{".hidden", firstFile, "notes.txt", "other-catalog"}));
    EXPECT_EQ(TestCatalog::state().archivesByName.read().at("Ices"), directory.path / firstFile);
    EXPECT_EQ(TestCatalog::state().uuidsByName.read().at("Ices"), first->uuid());
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "> removed file://" + (directory.path / "old-copy").string()),
              lines.end());

    // The default catalog is never saved; without a directory a save fails but keeps its stamps.
    auto builtIn = std::make_shared<TestCatalog>();
    builtIn->loadDefault();
    Ops::save(*builtIn, std::nullopt, true);
    EXPECT_EQ(builtIn->revision(), 0);
    TestCatalog::state().directory.write(std::nullopt);
    auto lost = catalog("Lost");
    try {
        Ops::save(*lost, std::nullopt, true);
        FAIL();
    } catch (const TypeCatalogError& error) {
        EXPECT_EQ(error.errorCase(), TypeCatalogError::Case::directoryDoesNotExist);
        EXPECT_EQ(error.payload(), "TestCatalog.save(producer:archive:):274 Project's directory for TestCatalog test "
                                   "catalogs does not exist!");
        EXPECT_STREQ(error.what(), "Catalog directory does mot exist");
    }
    // The revision goes up before the directory is looked at, so a failed save still leaves 1
    // here.
    EXPECT_EQ(lost->revision(), 1);
    // An identifier that would leave the directory is replaced on saving.
    TestCatalog::state().directory.write(directory.path);
    auto escaping = catalog("Escape");
    escaping->setIdentifier("../escaped");
    Ops::save(*escaping, std::nullopt, true);
    EXPECT_NE(escaping->identifier(), "../escaped");
    EXPECT_TRUE(fs::exists(directory.path / escaping->identifier()));
    EXPECT_FALSE(fs::exists(directory.path.parent_path() / "escaped"));
}

TEST(TypeCatalog, DeletingRemovesOnlyTheCatalogsOwnArchive) {
    Directory directory("delete-own");
    auto older = catalog("Ices", {"CO"});
    Ops::save(*older, std::nullopt, true);
    // Backdated and written over its own file, so that newer is plainly the later of the two.
    // Their UUIDs differ, so saving newer does not sweep older's file away.
    older->setLastSaved(Support::Date(0));
    Ops::archive(*older, directory.path / older->identifier());
    auto newer = catalog("Ices", {"H!L2!NO"});
    Ops::save(*newer, std::nullopt, true);
    ASSERT_EQ(TestCatalog::state().archivesByName.read().at("Ices"), directory.path / newer->identifier());

    // The older catalog lost its name in the index; deleting it takes its own file only.
    Ops::deleteCatalog(older.get(), true, " nil");
    EXPECT_EQ(directory.files(), std::vector<std::string>{newer->identifier()});
    EXPECT_EQ(TestCatalog::state().archivesByName.read().at("Ices"), directory.path / newer->identifier());
    EXPECT_EQ(TestCatalog::state().uuidsByName.read().at("Ices"), newer->uuid());
    // Nothing of it is left to delete, and the other catalog stays.
    EXPECT_THROW(Ops::deleteCatalog(older.get(), true, " nil"), TypeCatalogError);
    EXPECT_EQ(directory.files(), std::vector<std::string>{newer->identifier()});

    // A catalog of that name that never was archived deletes nothing.
    const auto stranger = catalog("Ices");
    EXPECT_THROW(Ops::deleteCatalog(stranger.get(), true, " nil"), TypeCatalogError);
    EXPECT_EQ(directory.files(), std::vector<std::string>{newer->identifier()});

    Ops::deleteCatalog(newer.get(), true, " nil");
    EXPECT_TRUE(directory.files().empty());
    EXPECT_FALSE(TestCatalog::state().archivesByName.read().contains("Ices"));
}

TEST(TypeCatalog, LoadingByNameIdentifierAndIDLName) {
    Directory directory("load");
    // Copied in directly, so this archive reaches the directory without going through save() and
    // still has no identifier.
    fs::copy_file(testData / "test-catalog.archive", directory.path / "from-python");
    auto beta = catalog("beta", {"C"});
    Ops::save(*beta, std::nullopt, true);
    auto alpha = catalog("Alpha");
    Ops::save(*alpha, std::nullopt, true);
    // With the index emptied, the names have to come from the files. They are sorted without
    // regard to case, as beta before Ices shows.
    TestCatalog::state().archivesByName.write({});
    EXPECT_EQ(Ops::archivedNames(), (std::vector<std::string>{"Alpha", "beta", "Ices"}));

    // By name: "Default" and "default" give the default; an archive without
    // identifier is saved again under a new one (and its old file swept).
    TestCatalog receiver;
    Ops::loadArchive(receiver, "default", std::nullopt);
    EXPECT_EQ(receiver.uuid(), TestCatalog::defaultUUID());
    Ops::loadArchive(receiver, "Ices", "loader");
    EXPECT_EQ(receiver.items(), (std::vector<std::string>{"H!L2!NO", "NH!L3!N"}));
    EXPECT_FALSE(receiver.identifier().empty());
    EXPECT_EQ(receiver.lastRevisedBy(), "loader");
    EXPECT_FALSE(fs::exists(directory.path / "from-python"));
    try {
        // This spelling is not taken for the default but looked up as an ordinary name. The failed
        // load leaves receiver without the identifier it had from Ices.
        Ops::loadArchive(receiver, "DEFAULT", std::nullopt);
        FAIL();
    } catch (const TypeCatalogError& error) {
        EXPECT_EQ(error.payload(), "TestCatalog.loadArchive(name:producer:):116 catalog DEFAULT does not exist!");
        EXPECT_TRUE(receiver.identifier().empty());
    }

    // By identifier: the file, or else the text as a name; paths never escape.
    TestCatalog byIdentifier;
    Ops::loadArchive(byIdentifier, beta->identifier());
    EXPECT_EQ(byIdentifier.items(), std::vector<std::string>{"C"});
    EXPECT_EQ(byIdentifier.identifier(), beta->identifier());
    Ops::loadArchive(byIdentifier, "Alpha");
    EXPECT_EQ(byIdentifier.uuid(), alpha->uuid());
    // The length passed with "a\0b" keeps the zero byte inside the string; without it the string
    // would end after "a". The error repeats each text unchanged.
    for (const std::string& hostile : std::vector<std::string>{"", "..", "../load", std::string("a\0b", 3)}) {
        try {
            Ops::loadArchive(byIdentifier, hostile);
            FAIL() << hostile;
        } catch (const TypeCatalogError& error) {
            EXPECT_EQ(error.errorCase(), TypeCatalogError::Case::fileDoesNotExist);
            EXPECT_EQ(error.payload(), "TestCatalog.loadArchive(identifier:):213 catalog identified by " + hostile +
                                           " does not exist!");
        }
    }

    // By IDL name, the extension cut off and the catalog saved again.
    TestCatalog byIDL;
    auto withExtension = catalog("Comets");
    // The name is cut at its first dot, not its last: "a.b.lib" is found as "a" and then stored as
    // "a".
    withExtension->setNameIDL("a.b.lib");
    Ops::save(*withExtension, std::nullopt, true);
    Ops::loadArchiveByNameIDL(byIDL, "a", "lib");
    EXPECT_EQ(byIDL.uuid(), withExtension->uuid());
    EXPECT_EQ(byIDL.nameIDL(), "a");
    EXPECT_THROW(Ops::loadArchiveByNameIDL(byIDL, "Ices.lib", "lib"), TypeCatalogError);

    TestCatalog::state().directory.write(std::nullopt);
    try {
        Ops::loadArchive(byIdentifier, "x");
        FAIL();
    } catch (const TypeCatalogError& error) {
        EXPECT_EQ(error.payload(), "TestCatalog.loadArchive(identifier:):193 Project's directory for TestCatalog "
                                   "catalogs does not exist!");
    }
}

TEST(TypeCatalog, ListsDeletionAndCopies) {
    Directory directory("delete");
    EXPECT_EQ(Ops::catalogList(false).size(), 1u); // "Default" first, nothing in a database
    EXPECT_EQ(Ops::catalogList(false).front().first, "Default");
    auto gone = catalog("Gone");
    Ops::save(*gone, std::nullopt, true);
    // The file goes without the index being told. The first delete still finds the index entry and
    // clears it; the second finds neither and throws.
    fs::remove(directory.path / gone->identifier());
    Ops::deleteCatalog(gone.get(), true, " nil"); // already gone counts as deleted
    EXPECT_FALSE(TestCatalog::state().archivesByName.read().contains("Gone"));
    EXPECT_THROW(Ops::deleteCatalog(gone.get(), true, " nil"), TypeCatalogError);
    EXPECT_THROW(Ops::deleteCatalog(nullptr, true, " nil"), TypeCatalogError);

    auto kept = catalog("Kept", {"C"});
    const auto copy = kept->copy();
    // The copy has its own items but the same UUID, so it counts as the same catalog when a sweep
    // compares files.
    copy->setItems({"O"});
    EXPECT_EQ(kept->items(), std::vector<std::string>{"C"});
    EXPECT_EQ(copy->uuid(), kept->uuid());

    // Sources are stored as numbers, so their values must not change. A number outside the two is
    // a decoding error and does not fall back to a default.
    EXPECT_EQ(Support::JSONEncoder().encode(std::vector<CatalogSource>{CatalogSource::dataBase, CatalogSource::archive}),
              "[0,1]");
    EXPECT_THROW(Support::JSONDecoder().decode<std::vector<CatalogSource>>("[2]"), Support::DecodingError);
    EXPECT_EQ(Ops::willChangeNotification(), "com.tarvik.Chemistry.TestCatalog.willChange");
    const auto wrapped = TypeCatalogError::referenceDatabaseError(Support::ReferenceDatabaseError::notFound("row"));
    EXPECT_TRUE(std::string(wrapped.what()).starts_with("Reference database error: "));
}
