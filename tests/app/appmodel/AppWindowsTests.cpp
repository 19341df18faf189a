/*
 * Pins down the text names of the app's windows, the addresses built from them and the way a
 * window is opened. A raw value is the last part of an address, so changing one breaks both lookup
 * and links. Opening goes through the shared WindowRegistry, where an opener must have been added
 * first.
 */
#include <gtest/gtest.h>

#include "TestLog/LogCapture.hpp"
#include "app/appmodel/AppWindows.hpp"
#include "app/appmodel/WindowRegistry.hpp"

using namespace Corvale;

namespace {

TEST(AppWindows, RawValuesAreExactAndInOrder) {
    // Compared letter for letter and in this order, so "HKkTrendsView" and "fetchRessources" have
    // to keep their spelling.
    const char* raw[] = {"MainView",        "packetListView", "CommandHistoryView", "InstrumentEventsView",
                         "HKkTrendsView",   "WaveformsView",  "CatalogView",        "ImportView",
                         "InstrumentsView", "HaldenUpload",   "ReleaseNotesView",   "AboutView",
                         "SettingsView",    "fetchRessources"};
    const auto& all = AppWindows::allCases();
    // The sizes must agree before the loop below uses one index for both lists.
    ASSERT_EQ(all.size(), std::size(raw));
    EXPECT_EQ(all.front(), AppWindow::mainView);
    EXPECT_EQ(all.back(), AppWindow::fetchRessources);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(AppWindows::rawValue(all[i]), raw[i]);
        EXPECT_EQ(AppWindows::fromRaw(raw[i]), all[i]);
    }
    // Lookup forgives nothing: a different case, a more usual spelling or a trailing space finds
    // no window.
    for (const char* other : {"PacketListView", "HKTrendsView", "fetchResources", "aboutview", "", "AboutView "})
        EXPECT_FALSE(AppWindows::fromRaw(other)) << other;
}

TEST(AppWindows, AddressesNameTheirWindow) {
    EXPECT_EQ(AppWindows::url(AppWindow::hkTrendsView), "viewCorvaleWindow://HKkTrendsView");
    struct Case {
        const char* address;
        std::optional<AppWindow> window;
    };
    // One trailing slash is accepted, but the case of the name counts even though it stands where
    // a URL has its host. Without the two slashes, or under another scheme, no window is found.
    const Case cases[] = {
        {"viewCorvaleWindow://AboutView", AppWindow::aboutView},
        {"viewCorvaleWindow://AboutView/", AppWindow::aboutView},
        {"viewCorvaleWindow://packetListView", AppWindow::packetListView},
        {"viewCorvaleWindow://PacketListView", std::nullopt},
        {"viewCorvaleWindow:AboutView", std::nullopt},
        {"otherScheme://AboutView", std::nullopt},
        {"viewCorvaleWindow://", std::nullopt},
        {"/home/ana/Run.pack", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppWindows::fromURL(c.address), c.window) << c.address;
}

TEST(AppWindows, OpeningGoesToTheRegisteredOpenerAndIsLogged) {
    auto& registry = WindowRegistry::shared();
    int opened = 0;
    registry.add(AppWindow::hkTrendsView, [&] { ++opened; });
    TestLog::LogCapture log("AppWindows");
    EXPECT_TRUE(AppWindows::open(AppWindow::hkTrendsView));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(log.contains("opening HKkTrendsView")) << log.text();
    // The registry outlives this test and the opener refers to a local variable, so it has to be
    // removed before the test ends.
    registry.remove(AppWindow::hkTrendsView);
    EXPECT_FALSE(AppWindows::open(AppWindow::hkTrendsView)) << "no opener: nothing happens";
    EXPECT_EQ(opened, 1);
}

} // namespace
