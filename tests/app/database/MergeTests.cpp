/*
 * Checks the merge of a downloaded reference database into the user's own one. The Merge fixture
 * makes two files of the current layout and keeps a connection to each; a test fills them through
 * these, calls merge(), and then looks at the user's file, the download or the captured log lines.
 * Catalog rules sit in the table mergeCases, which one test runs case by case, while the remaining
 * tests cover compatibility pairs, missing files, a failure midway and the untouched download.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Chemistry/clusters/ClusterType.hpp"
#include "Chemistry/clusters/ClusterTypeLibrary.hpp"
#include "Chemistry/elements/Molecule.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Chemistry/tables/ClusterTypeLibraryTable.hpp"
#include "Chemistry/tables/ClusterTypeTable.hpp"
#include "Chemistry/tables/CompatibilityTable.hpp"
#include "Chemistry/tables/LineTypeLibraryTable.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"
#include "ReferenceFiles.hpp"
#include "Support/storage/ReferenceDatabaseError.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/database/AppDatabase.hpp"
#include "app/database/DefaultCatalogVerification.hpp"

using namespace Corvale;
using namespace Chemistry;
using Support::UUID;
namespace fs = std::filesystem;

namespace {

LineType lineType(const std::string& formula, int64_t degree = 1) {
    LineType l;
    l.molecule = Molecule::ofDescriptiveString(formula, 0);
    l.descriptiveString = formula;
    l.degreeOfIonisation = degree;
    return l;
}

// Each call makes a catalog with an identity of its own. A case that needs the same catalog in
// both files copies the uuid over with setUUID.
std::shared_ptr<LineTypeLibrary> lineCatalog(const std::string& name, bool isDefault, int64_t revision,
                                             std::vector<LineType> items) {
    auto c = std::make_shared<LineTypeLibrary>();
    c->setName(name);
    c->setIsDefault(isDefault);
    c->setRevision(revision);
    c->setCatalogItems(std::move(items));
    return c;
}

std::shared_ptr<ClusterTypeLibrary> clusterCatalog(const std::string& name, bool isDefault, int64_t revision,
                                                   std::vector<ClusterType> items) {
    auto c = std::make_shared<ClusterTypeLibrary>();
    c->setName(name);
    c->setIsDefault(isDefault);
    c->setRevision(revision);
    c->setCatalogItems(std::move(items));
    return c;
}

ClusterType clusterType(const std::string& name, const UUID& ion, const UUID& cluster) {
    ClusterType t;
    t.name = name;
    t.ionUUID = ion;
    t.clusterUUID = cluster;
    return t;
}

// Compares whole lines, so the expected texts must follow the logged wording to the letter. A
// check for 0 also passes when the wording has changed, so keep both in step.
size_t count(const std::vector<std::string>& lines, const std::string& line) {
    return size_t(std::count(lines.begin(), lines.end(), line));
}

class Merge : public ReferenceFiles::SupportDirectory {
  protected:
    void SetUp() override {
        SupportDirectory::SetUp();
        // The support directory must exist before the user's file can be made in it. The
        // connections come last because they open without a create flag and need existing files.
        AppInfo::setUp();
        ReferenceFiles::makeCurrentDatabase(userFile());
        ReferenceFiles::makeCurrentDatabase(downloaded());
        userDB = std::make_unique<SQLite::Database>(userFile().string(), SQLite::OPEN_READWRITE);
        downloadDB = std::make_unique<SQLite::Database>(downloaded().string(), SQLite::OPEN_READWRITE);
    }
    void TearDown() override {
        // Closes both connections before the base class teardown runs. A test may already have
        // reset one of them, and a second reset then does nothing.
        userDB.reset();
        downloadDB.reset();
        SupportDirectory::TearDown();
    }
    fs::path downloaded() const { return root / "download.sqlite"; }
    // Runs the merge with the fixture files closed; what was logged.
    std::vector<std::string> merge() {
        // AppDatabase is given only the download and finds the user's file itself. userDB and
        // downloadDB stay open unless the test has reset them, so a write transaction left open
        // there could lock the merge out. When the merge throws, the exception passes through and
        // no log lines are returned.
        TestLog::LogCapture log("AppDatabase");
        AppDatabase database;
        database.updateUserDatabase(downloaded());
        return log.lines();
    }

    std::unique_ptr<SQLite::Database> userDB;
    std::unique_ptr<SQLite::Database> downloadDB;
};

// One edge of the catalog verification: what the two files hold, then what
// the user's file must hold after the merge and what must have been logged.
struct MergeCase {
    const char* name;
    std::function<void(SQLite::Database& user, SQLite::Database& download)> prepare;
    // An ASSERT that fails in here leaves only this function; DefaultCatalogEdges goes on with the
    // next case.
    std::function<void(SQLite::Database& user, const std::vector<std::string>& log)> check;
};

// Shared by the cases: the uuid made here stays the same for the whole run and in copies, so
// sodium in the download and sodium in the user's file count as one line type.
const LineType sodium = lineType("Na");
const LineType potassium = lineType("K");
const LineType water = lineType("OH", 0);

const std::vector<MergeCase> mergeCases{
    {"non-default catalogs change nothing",
     [](auto&, auto& download) {
         LineTypeLibraryTable::insert(*lineCatalog("Plain", false, 1, {sodium}), download);
         ClusterTypeLibraryTable::insert(
             *clusterCatalog("Clusters", false, 1, {clusterType("NaW", sodium.uuid, water.uuid)}), download);
     },
     [](auto& user, const auto& log) {
         EXPECT_TRUE(LineTypeTable::queryAll(user).empty());
         EXPECT_TRUE(LineTypeLibraryTable::queryAll(user).empty());
         EXPECT_TRUE(ClusterTypeLibraryTable::queryAll(user).empty());
         EXPECT_EQ(count(log, "Verify default line catalog Plain:"), 0u);
     }},
    {"a line type of two default catalogs is handled once, under the first",
     [](auto&, auto& download) {
         LineTypeLibraryTable::insert(*lineCatalog("A", true, 1, {sodium}), download);
         LineTypeLibraryTable::insert(*lineCatalog("B", true, 1, {sodium}), download);
     },
     [](auto& user, const auto& log) {
         // Catalog B still gets its own row; only the shared item is skipped the second time,
         // without even an up-to-date message.
         EXPECT_EQ(LineTypeTable::queryAll(user).size(), 1u);
         EXPECT_EQ(count(log, "add " + sodium.formula() + " of A to user dabase"), 1u);
         EXPECT_EQ(count(log, sodium.formula() + " of B is up to date in user dabase"), 0u);
         EXPECT_EQ(count(log, "insert A line catalog in user dabase"), 1u);
         EXPECT_EQ(count(log, "insert B line catalog in user dabase"), 1u);
     }},
    {"an equal or higher user revision keeps the catalog row but updates its items",
     [](auto& user, auto& download) {
         // The degree is 3 in the user's file and 1 in the download. Revision 7 against 2 keeps
         // the name Mine, yet the degree must come back to 1, because the revision guards only the
         // catalog row.
         auto changed = sodium;
         changed.degreeOfIonisation = 3;
         auto mine = lineCatalog("Mine", true, 7, {changed});
         LineTypeLibraryTable::insert(*mine, user);
         auto theirs = lineCatalog("Theirs", true, 2, {sodium});
         theirs->setUUID(mine->uuid());
         LineTypeLibraryTable::insert(*theirs, download);
     },
     [](auto& user, const auto& log) {
         const auto catalogs = LineTypeLibraryTable::queryAll(user);
         ASSERT_EQ(catalogs.size(), 1u);
         EXPECT_EQ(catalogs[0].library->name(), "Mine");
         EXPECT_EQ(LineTypeTable::query(sodium.uuid, user)->degreeOfIonisation, sodium.degreeOfIonisation);
         EXPECT_EQ(count(log, "update " + sodium.formula() + " of Theirs in user dabase"), 1u);
     }},
    {"a lower user revision is overwritten by the downloaded catalog",
     [](auto& user, auto& download) {
         auto mine = lineCatalog("Mine", true, 1, {potassium});
         LineTypeLibraryTable::insert(*mine, user);
         auto theirs = lineCatalog("Theirs", true, 5, {sodium});
         theirs->setUUID(mine->uuid());
         LineTypeLibraryTable::insert(*theirs, download);
     },
     [](auto& user, const auto& log) {
         const auto catalogs = LineTypeLibraryTable::queryAll(user);
         ASSERT_EQ(catalogs.size(), 1u);
         EXPECT_EQ(catalogs[0].library->name(), "Theirs");
         EXPECT_TRUE(LineTypeTable::query(potassium.uuid, user)) << "a user line type is never deleted";
         // The message carries the downloaded name, then the user's old revision 1 and the
         // downloaded revision 5.
         EXPECT_EQ(count(log, "update Theirs (1) line catalog to (5) in user dabase"), 1u);
     }},
    {"types only in the user's file are left alone",
     [](auto& user, auto& download) {
         auto own = potassium;
         own.shortName = "mine";
         LineTypeTable::insert(own, user);
         ClusterTypeTable::insert(clusterType("own", potassium.uuid, potassium.uuid), user);
         LineTypeLibraryTable::insert(*lineCatalog("A", true, 1, {sodium}), download);
     },
     [](auto& user, const auto&) {
         EXPECT_EQ(LineTypeTable::query(potassium.uuid, user)->shortName, "mine");
         EXPECT_EQ(ClusterTypeTable::queryAll(user).size(), 1u);
         EXPECT_TRUE(LineTypeTable::query(sodium.uuid, user));
     }},
    {"cluster types bring the line types they name, each once",
     [](auto&, auto& download) {
         // These line types are in no line catalog, so they can reach the user's file only through
         // the cluster types. Sodium is named three times, twice by NaNa and once by NaW, and must
         // be added once. The last cluster type names two fresh uuids that no line type has.
         LineTypeTable::insert(sodium, download);
         LineTypeTable::insert(water, download);
         ClusterTypeLibraryTable::insert(
             *clusterCatalog("Clusters", true, 1,
                             {clusterType("NaNa", sodium.uuid, sodium.uuid),
                              clusterType("NaW", sodium.uuid, water.uuid), clusterType("absent", UUID(), UUID())}),
             download);
     },
     [](auto& user, const auto& log) {
         EXPECT_TRUE(LineTypeTable::query(sodium.uuid, user));
         EXPECT_TRUE(LineTypeTable::query(water.uuid, user));
         EXPECT_EQ(count(log, "add " + sodium.formula() + " to user dabase"), 1u);
         EXPECT_EQ(count(log, "add " + water.formula() + " to user dabase"), 1u);
         EXPECT_EQ(ClusterTypeTable::queryAll(user).size(), 3u) << "a missing line type does not stop its cluster type";
         EXPECT_EQ(count(log, "insert cluster catalog Clusters in user dabase"), 1u);
     }},
};

TEST_F(Merge, DefaultCatalogEdges) {
    for (const auto& c : mergeCases) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp, so each round first takes that down and starts
        // with new files. The last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        c.prepare(*userDB, *downloadDB);
        const auto log = merge();
        c.check(*userDB, log);
    }
}

TEST_F(Merge, CompatibilityPairsAddOnlyUnknownFirstIdentifiers) {
    const UUID a, b, d, known, other;
    CompatibilityTable::insert(a, b, *downloadDB);
    CompatibilityTable::insert(known, d, *downloadDB);
    // The identifier known is paired with d in the download and with other in the user's file. The
    // user's pair wins, and with a to b added two pairs remain, not three.
    CompatibilityTable::insert(known, other, *userDB);
    merge();
    EXPECT_EQ(CompatibilityTable::compatibleUUID(a, *userDB), b);
    EXPECT_EQ(CompatibilityTable::compatibleUUID(known, *userDB), other);
    EXPECT_EQ(CompatibilityTable::queryAll(*userDB).size(), 2u);
}

TEST_F(Merge, WithoutAUserFileNothingHappens) {
    userDB.reset();
    fs::remove(userFile());
    EXPECT_NO_THROW(merge());
    EXPECT_FALSE(fs::exists(userFile()));
}

TEST_F(Merge, AMissingDownloadIsAnErrorAndIsNotCreated) {
    downloadDB.reset();
    fs::remove(downloaded());
    const auto before = ReferenceFiles::dump(userFile());
    EXPECT_THROW(merge(), Support::ReferenceDatabaseError);
    EXPECT_FALSE(fs::exists(downloaded()));
    EXPECT_EQ(ReferenceFiles::dump(userFile()), before);
}

TEST_F(Merge, AFailureMidMergeLeavesTheUserFileUnchanged) {
    const UUID a, b;
    // Gives the merge a pair and a line catalog that it could write before it comes to the failing
    // table. Equal dumps then mean that none of this stayed behind.
    CompatibilityTable::insert(a, b, *downloadDB);
    LineTypeLibraryTable::insert(*lineCatalog("A", true, 1, {sodium}), *downloadDB);
    // The cluster catalogs, read last, cannot be read.
    downloadDB->exec("DROP TABLE \"ClusterTypeLibrary\"");
    const auto before = ReferenceFiles::dump(userFile());
    EXPECT_THROW(merge(), Support::ReferenceDatabaseError);
    EXPECT_EQ(ReferenceFiles::dump(userFile()), before);
}

TEST_F(Merge, TheDownloadedFileIsNeitherWrittenNorTrusted) {
    LineTypeLibraryTable::insert(*lineCatalog("A", true, 1, {sodium}), *downloadDB);
    // Closing the fixture's connection first keeps it from touching the file between the two
    // readings. Bytes are compared rather than a dump, so a change that leaves the rows alone
    // would show too.
    downloadDB.reset();
    const auto before = ReferenceFiles::fileBytes(downloaded());
    merge();
    EXPECT_EQ(ReferenceFiles::fileBytes(downloaded()), before);
}

} // namespace
