/*
 * Installs the shipped reference database into a throwaway support directory and checks that it
 * needs no migration and carries the expected content. The fixture points CORVALE_HOME at the
 * temporary root before the body runs, so the order is setUp, install, connect, migrate, then the
 * queries.
 */
#include <gtest/gtest.h>

#include "Chemistry/tables/ClusterTypeLibraryTable.hpp"
#include "Chemistry/tables/LineTypeLibraryTable.hpp"
#include "Instruments/tables/SpectrometerTables.hpp"
#include "ReferenceFiles.hpp"
#include "app/database/AppDatabase.hpp"
#include "app/database/UserVersion.hpp"

using namespace Corvale;

namespace {

using ShippedDatabase = ReferenceFiles::SupportDirectory;

TEST_F(ShippedDatabase, InstallsAtTheCurrentVersionWithItsContent) {
    const auto shipped = AppDatabase::shippedDatabaseURL();
    ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
    AppInfo::setUp();
    AppDatabase::createDefaultDatabase(shipped);
    ASSERT_TRUE(AppDatabase::exists());

    AppDatabase database;
    database.connect();
    // The result upToDate means that migrate had nothing to do; a shipped file still at an older
    // layout would fail here.
    EXPECT_EQ(database.migrate(), ReferenceMigrationResult::upToDate);
    auto db = database.connection();
    EXPECT_EQ(userVersion(*db), 33);
    // Tavo and Ruma can be imported: three gain stages, three auxiliary waveforms.
    for (const char* family : {"Tavo", "Ruma"}) {
        const auto found = Instruments::spectrometers(database, family, 1);
        // An ASSERT, because the next lines read found[0], which does not exist in an empty
        // result.
        ASSERT_EQ(found.size(), 1u) << family;
        EXPECT_EQ(found[0]->numberOfGainStages(), 3u) << family;
        EXPECT_EQ(found[0]->auxiliaryDefinitions.read().size(), 3u) << family;
    }
    const auto lines = Chemistry::LineTypeLibraryTable::queryAll(*db);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].library->isDefault());
    EXPECT_FALSE(lines[0].library->catalogItems().empty());
    const auto clusters = Chemistry::ClusterTypeLibraryTable::queryAll(*db);
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_TRUE(clusters[0].library->isDefault());
}

} // namespace
