/*
 * Checks that a filter setting delays its write to the preferences, so that quick toggles end in
 * at most one write. An observer records each value written, and the settled signal marks the end
 * of each quiet period.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/ui/events/ViewerFilterSetting.hpp"

using namespace Corvale;

TEST(ViewerFilterSetting, WritesOnlyTheValueLeftAfterAQuietMoment) {
    PreferenceManager preferences{std::make_shared<MemorySettingsStore>()};
    preferences.set(Preferences::instrumentEventsViewerIsFiltering, true);
    std::vector<bool> written;
    const auto observed = preferences.observe(Preferences::instrumentEventsViewerIsFiltering.key, [&] {
        written.push_back(preferences.get(Preferences::instrumentEventsViewerIsFiltering));
    });
    // Drops whatever registering the observer may have recorded, so the list holds only writes
    // made from here on.
    written.clear();

    ViewerFilterSetting filter(&preferences);
    EXPECT_TRUE(filter.value());
    QSignalSpy settled(&filter, &ViewerFilterSetting::settled);
    // The value read is written back once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.count() == 1; }));
    EXPECT_EQ(written, std::vector<bool>{true});

    // Toggled twice before the moment passes: nothing to write.
    EXPECT_TRUE(filter.set(false));
    // set returns whether the value changed, so repeating true gives false. The period still ends
    // with a signal, but true is what is already stored and the list stays at one entry.
    EXPECT_TRUE(filter.set(true));
    EXPECT_FALSE(filter.set(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.count() == 2; }));
    EXPECT_EQ(written, std::vector<bool>{true});

    EXPECT_TRUE(filter.set(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.count() == 3; }));
    EXPECT_EQ(written, (std::vector<bool>{true, false}));
    EXPECT_FALSE(ViewerFilterSetting(&preferences).value());
}
