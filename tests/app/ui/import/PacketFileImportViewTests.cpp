/*
 * Presents the packet import window with choices read from the preferences, cancels it, and checks
 * what the caller and the preferences get. The settings live in memory, so nothing outlasts the
 * test.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/settings/MemorySettingsStore.hpp"
#include "app/ui/import/PacketFileImportView.hpp"

using namespace Corvale;

TEST(PacketFileImportView, OpensWithTheStoredChoicesAndStoresThemWhenCancelled) {
    PreferenceManager manager(std::make_shared<MemorySettingsStore>());
    manager.set(Preferences::packetImportInstrument, Shardmill::InstrumentType::tavo);
    manager.set(Preferences::packetImportProjectName, std::string("Test"));

    std::vector<PacketFileImportOutcome> outcomes;
    PacketFileImportView view(manager, [&](const PacketFileImportOutcome& outcome) { outcomes.push_back(outcome); });
    QSignalSpy dismissed(&view, &PacketFileImportView::dismissed);
    // A QPointer turns null when its window is deleted, which the last check relies on.
    QPointer<PacketHandler::PacketImportWindow> window = view.present();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(view.isPresented());
    EXPECT_EQ(window->model()->importSetup().projectName, "Test");
    EXPECT_EQ(window->model()->importSetup().instrument, Shardmill::InstrumentType::tavo);
    EXPECT_EQ(window->model()->importSetup().source, PacketHandler::PacketImportSetup::Source::file);

    // Changes the model directly in place of typing, so there is an edit that cancelling could
    // lose.
    window->model()->mutableImportSetup().projectName = "Changed";
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dismissed.count() == 1; }));
    ASSERT_EQ(outcomes.size(), 1u);
    // A cancelled import is reported once, with neither a project nor an error; callers tell it
    // from a failure that way.
    EXPECT_FALSE(outcomes[0].project);
    EXPECT_FALSE(outcomes[0].error);
    EXPECT_FALSE(view.isPresented());
    EXPECT_EQ(manager.get(Preferences::packetImportProjectName), "Changed");
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
}
