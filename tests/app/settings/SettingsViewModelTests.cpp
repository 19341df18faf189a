/*
 * Checks the settings view model as a layer over the PreferenceManager: a setter on the model must
 * show up in the manager, and some setters also announce through objectWillChange. The fixture
 * counts those announcements, so a test can tell which setters announce and which stay silent. One
 * further test reads the AppResources record from the texts of a settings store.
 */
#include <gtest/gtest.h>

#include "Support/core/concurrency/NotificationCenter.hpp"
#include "app/resources/AppResources.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/settings/SettingsViewModel.hpp"

using namespace Corvale;
using Shardmill::InstrumentType;

namespace {

// Member order matters: the manager needs the store, the model needs the manager, and the
// subscription needs both the model and the counter. The sink captures this, so a fixture must not
// be copied or moved.
struct Fixture {
    std::shared_ptr<MemorySettingsStore> store = std::make_shared<MemorySettingsStore>();
    PreferenceManager manager{store};
    SettingsViewModel model{&manager};
    int willChange = 0;
    Support::Cancellable counting = model.objectWillChange().sink([this](const std::monostate&) { ++willChange; });
};

} // namespace

TEST(SettingsViewModel, SpiceDirectoryStoresPathAndBookmark) {
    Fixture f;
    // Passing no folder is a no-op here, with no announcement and no stored entry, unlike
    // setMetaKernel(), where it clears the value.
    f.model.setSpiceDirectory(std::nullopt);
    EXPECT_EQ(f.willChange, 0);
    EXPECT_EQ(f.store->count(), 0u);

    f.model.setSpiceDirectory(std::filesystem::path("/data/naif.kernels"));
    EXPECT_EQ(f.willChange, 1);
    EXPECT_EQ(f.manager.spiceDirectory(), std::filesystem::path("/data/naif.kernels"));
    const std::string path = "/data/naif.kernels";
    // The bookmark holds nothing but the bytes of the path text.
    EXPECT_EQ(f.manager.spiceDirectoryBookmark(), std::vector<uint8_t>(path.begin(), path.end()));
    // The displayed name is cut at the dot for a folder too: "naif.kernels" shows as "naif".
    EXPECT_EQ(f.model.spiceDirectoryName(), "naif");
    EXPECT_FALSE(f.model.alert);
}

TEST(SettingsViewModel, PlotThemePostsItsNoticeWithTheModel) {
    Fixture f;
    std::vector<const void*> senders;
    std::vector<DataPlot::PlotTheme> themes;
    // The observer holds references to locals of this test while the centre is shared by the
    // process, so it must not outlive the test.
    auto token = Support::NotificationCenter::defaultCenter().addObserver(
        "PlotTheme.didChange", nullptr, [&](const Support::Notification& n) {
            senders.push_back(n.object.get());
            // Reads the manager from inside the notice, which proves that the new theme is already
            // stored when observers run.
            themes.push_back(f.manager.projectPlotTheme());
        });
    f.model.setPlotTheme(DataPlot::PlotTheme::white);
    // Exactly one notice, and its object is the view model, not the manager.
    EXPECT_EQ(senders, std::vector<const void*>{&f.model});
    EXPECT_EQ(themes, std::vector<DataPlot::PlotTheme>{DataPlot::PlotTheme::white});
    EXPECT_EQ(f.willChange, 1);
    EXPECT_EQ(f.model.projectPlotTheme(), DataPlot::PlotTheme::white);
}

TEST(SettingsViewModel, MetaKernelsPerInstrument) {
    Fixture f;
    f.model.setMetaKernel(std::filesystem::path("/k/tavo_v2.tm"), InstrumentType::tavo);
    f.model.setMetaKernel(std::filesystem::path("/k/qor.tm"), InstrumentType::qor);
    EXPECT_EQ(f.model.metaKernelName(InstrumentType::tavo), "tavo_v2");
    EXPECT_EQ(f.model.metaKernelName(InstrumentType::ruma), "");
    // Clearing one instrument's kernel must leave the other's alone.
    f.model.setMetaKernel(std::nullopt, InstrumentType::tavo);
    EXPECT_EQ(f.model.metaKernelName(InstrumentType::tavo), "");
    EXPECT_EQ(f.model.metaKernelName(InstrumentType::qor), "qor");
    // Two kernels set and one cleared: clearing announces as well.
    EXPECT_EQ(f.willChange, 3);
}

TEST(SettingsViewModel, VersionText) {
    EXPECT_EQ(SettingsViewModel::versionText("2.1", "345"), "You are running version 2.1, build 345.");
}

TEST(AppResources, RecordFromTheSettingsTexts) {
    MemorySettingsStore store;
    // With an empty store the host is absent and the list is empty, but the resources still count
    // as to be fetched.
    const auto none = AppResources::fromSettings(store);
    EXPECT_TRUE(none.needsToFetchResources);
    EXPECT_FALSE(none.resourcesHost);
    EXPECT_TRUE(none.resourcesToFetch.empty());
    store.setValue("resourcesHost", "https://resources.example/SpectrumResources");
    // An empty text is read as no file at all, not as a file with an empty name.
    store.setValue("resourcesCAFile", "");
    const auto set = AppResources::fromSettings(store);
    EXPECT_EQ(set.resourcesHost, "https://resources.example/SpectrumResources");
    EXPECT_FALSE(set.resourcesCAFile);
    // shared() gives access to one record for the whole process, so what is changed under the lock
    // is seen by the separate read() below.
    AppResources::shared().withLock([](AppResources& r) { r.resourcesToFetch = {"reference.sqlite"}; });
    EXPECT_EQ(AppResources::shared().read().resourcesToFetch, std::vector<std::string>{"reference.sqlite"});
}

TEST(SettingsViewModel, UpdateFlagsAnnounceBeforeStoringAndConfigsDoNot) {
    Fixture f;
    std::vector<bool> seenAtAnnounce;
    // Records the stored flag at the moment of the announcement, which shows whether the setter
    // announces first or stores first.
    auto watch = f.model.objectWillChange().sink(
        [&](const std::monostate&) { seenAtAnnounce.push_back(f.manager.enablesAutomaticUpdates()); });
    f.model.setEnablesAutomaticUpdates(false);
    // The old value true was seen, so the announcement came before the write. This check has to
    // stand before the next setter, which adds a second entry.
    EXPECT_EQ(seenAtAnnounce, std::vector<bool>{true});
    EXPECT_FALSE(f.model.enablesAutomaticUpdates());
    f.model.setEnablesBetaUpdates(true);
    EXPECT_TRUE(f.manager.enablesBetaUpdates());
    EXPECT_EQ(f.willChange, 2);

    const HKChannelConfigs configs{{"T_A", {"T_A", "a", {0, 0, 0, 1}, {}}}};
    f.model.setHKChannelConfigs(InstrumentType::hek, configs);
    // Still 2 from the two flags: storing channel configurations does not announce.
    EXPECT_EQ(f.willChange, 2);
    EXPECT_EQ(f.model.hkChannelConfigs(InstrumentType::hek), configs);
    EXPECT_TRUE(f.model.hkChannelConfigs(InstrumentType::tavo).empty());
}

TEST(SettingsViewModel, MetaKernelNamesStopAtTheFirstDot) {
    struct Case {
        const char* path;
        const char* name;
    };
    // The name ends at the first dot of the file name, where std::filesystem's stem() would cut at
    // the last: "flight.mission.tm" gives "flight", not "flight.mission". For ".tm" nothing stands
    // before the dot, so the name is empty.
    const Case cases[] = {{"/data/kernels/flight.mission.tm", "flight"}, {"/k/set.alpha.tm", "set"}, {"/k/.tm", ""}};
    for (const auto& c : cases) {
        Fixture f;
        f.model.setMetaKernel(std::filesystem::path(c.path), InstrumentType::qor);
        EXPECT_EQ(f.model.metaKernelName(InstrumentType::qor), c.name) << c.path;
        EXPECT_EQ(f.model.metaKernelName(InstrumentType::hek), "") << c.path;
    }
}
