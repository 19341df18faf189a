/*
 * Imports the sample telemetry file against a small reference database and checks which
 * spectrometer version the project ends up with and which inputs are refused. VersionedDatabase
 * installs its database as the one Spectrometer looks definitions up in, so it must be alive while
 * an import runs. The lookup is shared by the whole process, and the destructor clears it for the
 * next test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "SampleImport.hpp"
#include "app/import/TelemetryFileImport.hpp"
#include "app/project/Project.hpp"

using namespace Corvale;

namespace {

// A reference database holding the sample's Tavo definition under one version only.
class VersionedDatabase {
  public:
    // directory_ is declared before mock_, so it already exists when the database path is built
    // from it, and it is destroyed only after the database has been released.
    explicit VersionedDatabase(int64_t version) : mock_(std::make_shared<Support::MockAppDataBase>()) {
        mock_->databaseValue = std::make_shared<SQLite::Database>((directory_ / "reference.sqlite").string(),
                                                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        Instruments::createSpectrometerTables(*mock_);
        auto definition = SampleImport::tavoSpectrometer();
        // The version is overwritten before the upsert, so the table holds this version and no
        // other.
        definition->version.write(version);
        Instruments::upsertSpectrometer(*mock_, definition);
        Instruments::Spectrometer::setReferenceDatabase(mock_);
    }
    ~VersionedDatabase() {
        // The shared pointer to the mock is withdrawn first, then the database is closed while its
        // directory still exists.
        Instruments::Spectrometer::setReferenceDatabase(nullptr);
        mock_->databaseValue.reset();
    }
    const TelemetryWriter::TemporaryDirectory& directory() const { return directory_; }

  private:
    TelemetryWriter::TemporaryDirectory directory_;
    std::shared_ptr<Support::MockAppDataBase> mock_;
};

TelemetryFileImport sampleImport() {
    TelemetryFileImport import;
    import.setup = SampleImport::sampleSetup();
    import.setup.instrumentVersion = 1;
    return import;
}

TEST(TelemetryFileImport, AnUnstoredVersionBecomesTheHighestStoredUnlessAskedFor) {
    VersionedDatabase database(3);
    auto import = sampleImport();
    const auto project = import.run(SampleImport::sampleFile());
    // Version 1 was asked for but only 3 is stored, so the import falls back to 3. With
    // keepsVersion set, the same request fails instead.
    EXPECT_EQ(project->spectrometerVersion.read(), 3);
    EXPECT_EQ(project->spectra.read().size(), 57u);
    EXPECT_EQ(project->catalogs.read().size(), 1u);
    EXPECT_EQ(project->projectName.read(), "tavo-fsw9-sample");
    EXPECT_EQ(project->packetData.read()->numberOfPackets(), 11989u);

    import.keepsVersion = true;
    try {
        import.run(SampleImport::sampleFile());
        FAIL() << "version 1 is not stored";
    } catch (const TelemetryFileImportError& error) {
        EXPECT_EQ(error.title(), "Failed to load Spectrometer definitions");
    }
}

TEST(TelemetryFileImport, AFileThatIsNoTelemetryMakesNoProject) {
    VersionedDatabase database(1);
    const auto garbage = database.directory() / "garbage.tlm";
    {
        std::ofstream out(garbage, std::ios::binary);
        // 7 and 256 share no factor, so the pattern runs through all 256 byte values, 16 times
        // over the 4096 bytes, and is the same on each run.
        for (int i = 0; i < 4096; ++i) out.put(char(i * 7));
    }
    auto import = sampleImport();
    import.projectName = "Named";
    EXPECT_THROW(import.run(garbage), TelemetryFileImportError);
    EXPECT_THROW(import.run(database.directory() / "missing.tlm"), TelemetryFileImportError);
    // The same import object still works after two failures, and the name set on it replaces the
    // one the project would otherwise get.
    EXPECT_EQ(import.run(SampleImport::sampleFile())->projectName.read(), "Named");
}

} // namespace
