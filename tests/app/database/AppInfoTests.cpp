/*
 * Checks the setup of the application support directory and the installation of the first database
 * in it. The tests run on a fixture directory: AppInfo::setUp makes the reference directory, and
 * AppDatabase::createDefaultDatabase then copies a given file to userFile(). Setup has to come
 * first, since the copy goes into that directory.
 */
#include <gtest/gtest.h>

#include "ReferenceFiles.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/database/AppDatabase.hpp"
#include "app/database/AppInfo.hpp"
#include "app/project/ProjectError.hpp"

using namespace Corvale;
namespace fs = std::filesystem;

namespace {

using ApplicationSupport = ReferenceFiles::SupportDirectory;

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(ApplicationSupport, FirstLaunchCreatesTheDirectoriesLaterLaunchesKeepThem) {
    std::optional<Support::UUID> first;
    {
        // The inner scope ends this capture before the second launch, so the later log holds no
        // lines of the first.
        TestLog::LogCapture log("AppInfo");
        AppInfo::setUp();
        const auto lines = log.lines();
        EXPECT_TRUE(contains(lines, "Created Application Support directory"));
        EXPECT_TRUE(contains(lines, " Created reference in group directory for SQL data bases"));
        EXPECT_TRUE(fs::is_directory(reference()));
        EXPECT_EQ(AppInfo::referenceURL(), reference());
        EXPECT_EQ(AppInfo::databaseURL(), userFile());
        EXPECT_FALSE(AppDatabase::exists());
        first = AppInfo::installationID();
        EXPECT_TRUE(first);
    }
    TestLog::LogCapture log("AppInfo");
    AppInfo::setUp();
    EXPECT_FALSE(contains(log.lines(), "Created Application Support directory"));
    EXPECT_FALSE(contains(log.lines(), " Created reference in group directory for SQL data bases"));
    EXPECT_EQ(AppInfo::installationID(), first);
}

TEST_F(ApplicationSupport, DefaultDatabaseIsInstalledOnlyWhenNoneIsThere) {
    AppInfo::setUp();
    const auto shipped = root / "shipped.sqlite";
    ReferenceFiles::makeCurrentDatabase(shipped);
    AppDatabase::createDefaultDatabase(shipped);
    ASSERT_TRUE(AppDatabase::exists());
    EXPECT_EQ(ReferenceFiles::fileBytes(userFile()), ReferenceFiles::fileBytes(shipped));

    // An existing database stays as it is.
    const auto other = root / "other.sqlite";
    // The text is no database and differs from the shipped bytes, so an overwrite would show in
    // the comparison below.
    std::ofstream(other) << "another file";
    AppDatabase::createDefaultDatabase(other);
    EXPECT_EQ(ReferenceFiles::fileBytes(userFile()), ReferenceFiles::fileBytes(shipped));
    // Only the database is left in the directory, no temporary copy.
    EXPECT_EQ(std::distance(fs::directory_iterator(reference()), fs::directory_iterator()), 1);
}

TEST_F(ApplicationSupport, AFailedCopyIsAFileOperationErrorAndLeavesNothing) {
    AppInfo::setUp();
    try {
        AppDatabase::createDefaultDatabase(root / "missing.sqlite");
        // FAIL returns from the test at once, so the checks after the catch run only when a
        // ProjectError was thrown.
        FAIL() << "no error";
    } catch (const ProjectError& error) {
        EXPECT_EQ(error.error(), ProjectError::ErrorType::fileOperationError);
        EXPECT_EQ(error.details(), "Failed to copy reference database file to ApplicationSupport");
        EXPECT_TRUE(error.underlyingError());
    }
    EXPECT_FALSE(AppDatabase::exists());
    // An empty directory also rules out a half-written or temporary file, which a check for the
    // database alone would not show.
    EXPECT_TRUE(fs::is_empty(reference()));
}

} // namespace
