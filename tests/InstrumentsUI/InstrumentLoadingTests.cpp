/*
 * Checks how the view model reads instruments, families and versions from the test database, and
 * what it keeps when a read fails. A successful load fills the fields and leaves no change marked,
 * while a failure raises an alert and leaves the earlier values in place. The fixture's load
 * counter shows that one choice costs one read.
 */
#include <gtest/gtest.h>

#include "InstrumentDatabase.hpp"

using namespace InstrumentsUI;

TEST_F(InstrumentDatabase, PrepareShowsTheInstrumentAndItsFamily) {
    const auto m = loaded("TAVO 1");
    EXPECT_FALSE(m->presentAlert());
    EXPECT_EQ(m->spectrometerID(), stored.at("TAVO 1"));
    EXPECT_EQ(m->selectedFamily(), "TAVO");
    EXPECT_EQ(m->selectedVersion(), 1);
    EXPECT_EQ(m->name(), "Tavo (sample)");
    EXPECT_EQ(m->windowTitle(), "Tavo (sample)");
    EXPECT_EQ(m->families(), (std::vector<std::string>{"QOR", "RUMA", "TAVO"}));
    EXPECT_EQ(m->versions(), (std::vector<int64_t>{1, 2, 3, 4}));
    EXPECT_FALSE(m->gainStageDefinitions().empty());
    EXPECT_FALSE(m->instrumentDidChange());
    EXPECT_EQ(m->spacecrafts, Spice::SpiceObject::spacecrafts());
}

TEST_F(InstrumentDatabase, AFailingLoadLeavesEveryField) {
    const auto m = model(Support::UUID());
    // The fresh UUID matches no stored instrument, so the checks below see the values the model
    // had before loading.
    m->prepare();
    EXPECT_TRUE(m->presentAlert());
    ASSERT_TRUE(m->alert());
    EXPECT_EQ(m->alert()->title, "Failed to load Instrument!");
    EXPECT_TRUE(m->alert()->message);
    EXPECT_EQ(m->windowTitle(), "TAVO (19)");
    EXPECT_EQ(m->name(), "Unknown");
    EXPECT_EQ(m->selectedFamily(), "TAVO");
    EXPECT_EQ(m->selectedVersion(), 19);
    EXPECT_TRUE(m->gainStageDefinitions().empty());
    EXPECT_FALSE(m->instrumentDidChange());
}

TEST_F(InstrumentDatabase, ChoosingAnotherFamilyOrVersionReadsTheDatabaseOnce) {
    const auto m = loaded("TAVO 4");
    ASSERT_EQ(m->name(), "TAVO 4");
    m->sensorGain.set(123.0f);

    // Zeroed before each step, so the count covers that step alone.
    loads = 0;
    // Choosing a family goes to its highest version, here 2 of 1 and 2. The unsaved sensor gain no
    // longer counts as a change.
    m->selectedFamily.set("QOR");
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(m->selectedFamily(), "QOR");
    EXPECT_EQ(m->selectedVersion(), 2);
    EXPECT_EQ(m->name(), "QOR 2");
    EXPECT_EQ(m->versions(), (std::vector<int64_t>{1, 2}));
    EXPECT_FALSE(m->instrumentDidChange());

    loads = 0;
    m->selectedVersion.set(1);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(m->name(), "Qor (sample)");
    EXPECT_EQ(m->spectrometerID(), stored.at("QOR 1"));

    loads = 0;
    // Neither choosing the current version again nor listing the current family's versions reads
    // an instrument.
    m->selectedVersion.set(1);
    m->loadVersions("QOR");
    EXPECT_EQ(loads, 0);
}

TEST_F(InstrumentDatabase, AFamilyWithoutVersionsLoadsVersionOne) {
    const auto m = loaded("TAVO 1");
    // With no version to choose, the model tries version 1, fails, and keeps the instrument it
    // had.
    m->loadVersions("Hek");
    EXPECT_TRUE(m->versions().empty());
    ASSERT_TRUE(m->alert());
    EXPECT_EQ(m->alert()->title, "Failed to load Hek (1)");
    EXPECT_EQ(m->name(), "Tavo (sample)");
    EXPECT_EQ(m->spectrometerID(), stored.at("TAVO 1"));
}

TEST_F(InstrumentDatabase, AFailingFamilyListKeepsTheLists) {
    const auto m = loaded("TAVO 1");
    // Renaming the table after the load makes just the following family query fail.
    mock->databaseValue->exec("ALTER TABLE \"Spectrometer\" RENAME TO \"Gone\"");
    m->loadFamilies();
    ASSERT_TRUE(m->alert());
    EXPECT_EQ(m->alert()->title, "Failed to load instrument families");
    EXPECT_EQ(m->families(), (std::vector<std::string>{"QOR", "RUMA", "TAVO"}));
    EXPECT_EQ(m->versions(), (std::vector<int64_t>{1, 2, 3, 4}));
    // Dismissing clears the alert itself as well as the flag that shows it.
    m->dismissAlert();
    EXPECT_FALSE(m->presentAlert());
    EXPECT_FALSE(m->alert());
}
