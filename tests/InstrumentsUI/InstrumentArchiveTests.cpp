/*
 * Runs the instrument view model on spectrometer archives in a directory: loading one by
 * identifier, then adding and deleting versions and starting a family. Each test writes a
 * catalogue spectrometer into a temporary directory of its own and points the archive functions
 * there. That directory setting and the index outlive a test, so both are reset at the end, before
 * the files are removed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Instruments/spectrometer/Spectrometer+Archive.hpp"
#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"

using namespace InstrumentsUI;
namespace fs = std::filesystem;

TEST(InstrumentArchive, LoadsByIdentifierFromTheProjectsArchives) {
    const auto directory = fs::temp_directory_path() / ("corvale-spectrometers-" + Support::UUID().uuidString());
    fs::create_directories(directory);
    const auto qor = Instruments::spectrometerFromCatalog(2);
    Instruments::writeArchive(*qor, directory / Instruments::spectrometerArchiveFileName(*qor));

    InstrumentViewModel missing(qor->uuid.read(), true, ViewKit::Binding<bool>::constant(true));
    missing.loadInstrument(); // no spectrometers directory yet
    EXPECT_TRUE(missing.presentAlert());
    EXPECT_EQ(missing.name(), "Unknown");

    Instruments::setArchiveDirectory(directory);
    InstrumentViewModel m(qor->uuid.read(), true, ViewKit::Binding<bool>::constant(true));
    m.loadInstrument();
    EXPECT_FALSE(m.presentAlert());
    EXPECT_EQ(m.name(), "Qor (sample)");
    EXPECT_EQ(m.selectedFamily(), "QOR");

    // Having a directory isn't enough: a new uuid matches no archive in it, and the load ends in
    // the alert too.
    InstrumentViewModel unknown(Support::UUID(), true, ViewKit::Binding<bool>::constant(true));
    unknown.loadInstrument();
    EXPECT_TRUE(unknown.presentAlert());

    Instruments::setArchiveDirectory(std::nullopt);
    Instruments::setArchiveIndex({});
    fs::remove_all(directory);
}

TEST(InstrumentArchive, VersionsFamiliesAndDeletionsShowWhatTheArchivesHold) {
    const auto directory = fs::temp_directory_path() / ("corvale-spectrometers-" + Support::UUID().uuidString());
    fs::create_directories(directory);
    const auto qor = Instruments::spectrometerFromCatalog(2);
    Instruments::writeArchive(*qor, directory / Instruments::spectrometerArchiveFileName(*qor));
    Instruments::setArchiveDirectory(directory);
    // Clears entries an earlier test may have left, which would describe archives outside this
    // directory.
    Instruments::setArchiveIndex({});

    InstrumentViewModel m(qor->uuid.read(), true, ViewKit::Binding<bool>::constant(true));
    m.prepare();
    // The catalogue definition is version 1, so this makes version 2, with its own uuid and an
    // archive file written at once.
    m.newVersion();
    EXPECT_FALSE(m.presentAlert());
    EXPECT_EQ(m.selectedVersion(), 2);
    EXPECT_EQ(m.versions(), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(m.name(), "Qor (sample) 2");
    EXPECT_NE(m.spectrometerID(), qor->uuid.read());
    EXPECT_TRUE(fs::exists(directory / Instruments::spectrometerArchiveFileName(*m.spectrometer())));

    // Deletes the version on show, after which the model falls back to version 1 and its uuid.
    m.deleteItem();
    EXPECT_FALSE(m.presentAlert());
    EXPECT_EQ(m.spectrometerID(), qor->uuid.read());
    EXPECT_EQ(m.versions(), (std::vector<int64_t>{1}));

    // Version numbers start again at 1 in a new family. Lab is listed ahead of QOR although it was
    // added later.
    m.newFamily("Lab");
    EXPECT_FALSE(m.presentAlert());
    EXPECT_EQ(m.selectedFamily(), "Lab");
    EXPECT_EQ(m.selectedVersion(), 1);
    EXPECT_EQ(m.families(), (std::vector<std::string>{"Lab", "QOR"}));

    Instruments::setArchiveDirectory(std::nullopt);
    Instruments::setArchiveIndex({});
    fs::remove_all(directory);
}
