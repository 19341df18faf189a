/*
 * Runs an AnalyzerViewModel over small in-memory projects and checks its rows, filters, sort
 * orders, selection, alerts and window title. The projects number their packets in receiving
 * order, so an expected list such as {1, 3, 0} names packets by the place they first had.
 * Selecting by row takes effect at once, while next, previous, a position from 0 to 1, a new
 * filter and a new sort order leave a request that the event loop delivers later. Tests therefore
 * make the request first, then wait for selectionChanged, and only then read the selection.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>

#include "DocumentWindowFixtures.hpp"
#include "TestLog/LogCapture.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"

using namespace Corvale;
using namespace DocumentWindowFixtures;
using T = Shardmill::TavoPacketType;

namespace {

// The base constructor has already called updatePackets, so the rows are built and the first one,
// if there is one, is selected before a case starts.
struct Window : PacketWindowModel {
    using PacketWindowModel::PacketWindowModel;

    // Waits for the debounced request to select a row.
    bool delivered() {
        // The spy counts signals from here on, so this must be called while the request is still
        // pending. wait() runs the event loop and returns false if nothing arrives within its
        // default of five seconds.
        QSignalSpy selected(&model, &AnalyzerViewModel::selectionChanged);
        return selected.wait();
    }
    std::optional<size_t> selected() const { return model.selectedPosition(); }
};

// Reduces rows to their packet counts, which equal the receiving index, so order and membership
// can be compared in one go.
std::vector<int64_t> counts(const std::vector<DataPacket>& rows) {
    std::vector<int64_t> list;
    for (const auto& row : rows)
        list.push_back(row.packetCount);
    return list;
}

} // namespace

TEST(AnalyzerViewModel, KeepsRowsFiltersAndSelectionAsTheWindowUsesThem) {
    // Each case builds its own window, so no filter or selection carries over. A failed ASSERT
    // returns from its lambda alone, and the cases after it still run.
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"no packet store",
         [] {
             // No packet store is written to this project, yet the window's constructor still
             // calls updatePackets on it.
             auto project = std::make_shared<Project>();
             Window w(project);
             EXPECT_EQ(w.model.packetCount(), 0u);
             EXPECT_TRUE(w.model.instrumentPacketFilters().empty());
             EXPECT_FALSE(w.model.selectedPacketID());
             EXPECT_FALSE(w.model.selectedPacket());
             EXPECT_FALSE(w.model.isLoading());
             // With no rows both ends count as reached, and the moves below return the ends of the
             // range, 0 and 1.
             EXPECT_TRUE(w.model.isFirstPacketSelected());
             EXPECT_TRUE(w.model.isLastPacketSelected());
             EXPECT_EQ(w.model.selectPreviousPacket(), 0);
             EXPECT_EQ(w.model.selectNextPacket(), 1);
         }},
        {"Hek rows without instrument filters",
         [] {
             // The packets are Tavo ones here too; it is the family written to the project that
             // leaves the filter list empty, as the next case shows with the default family.
             Window w(tavoProject({{T::status}, {T::sciData}}, "HEK"));
             EXPECT_EQ(w.model.packetCount(), 2u);
             EXPECT_TRUE(w.model.instrumentPacketFilters().empty());
         }},
        {"Tavo APIDs 1424 and 1408 give two filters, status first",
         [] {
             Window w(tavoProject({{T::sciData}, {T::status}, {T::sciData}}));
             // Science arrives first and twice, so the expected order is not that of arrival, and
             // a repeated APID gives a single filter.
             const std::vector<PacketFilter> expected{PacketFilter::apid(1408, "Health & Status"),
                                                      PacketFilter::apid(1424, "Science Transfer")};
             EXPECT_EQ(w.model.instrumentPacketFilters(), expected);
         }},
        {"filters keep rows by kind, APID alone and user selection",
         [] {
             Window w(tavoProject({{T::status}, {T::evtlog}, {T::sciData}, {T::status}, {T::dump}}));
             // The numbers are packet counts: status 0 and 3, event log 1, science 2, dump 4. The
             // APID filter carries a label of its own and must still match, and the user filter
             // shows nothing while no packets have been chosen.
             const struct {
                 PacketFilter filter;
                 std::vector<int64_t> rows;
             } filters[] = {
                 {PacketFilter::status(), {0, 3}},     {PacketFilter::reporting(), {1}},
                 {PacketFilter::science(), {2}},      {PacketFilter::dump(), {4}},
                 {PacketFilter::catalog(), {}},       {PacketFilter::user(), {}},
                 {PacketFilter::apid(1408, "any label"), {0, 3}}, {PacketFilter::all(), {0, 1, 2, 3, 4}},
             };
             for (const auto& f : filters) {
                 w.model.setPacketFilter(f.filter);
                 EXPECT_EQ(counts(w.model.filteredPackets()), f.rows) << f.filter.label();
             }
             w.model.setPacketFilter(PacketFilter::user());
             // The list shown is empty at this point, so packet(3) has to index the whole list.
             // The rows must follow the new selection without the filter being set again.
             w.model.setUserSelection({w.model.packet(3).id});
             EXPECT_EQ(counts(w.model.filteredPackets()), (std::vector<int64_t>{3}));
         }},
        {"an update resets the filter and selects the first of all rows",
         [] {
             Window w(tavoProject({{T::status}, {T::evtlog}, {T::status}}));
             w.model.setPacketFilter(PacketFilter::reporting());
             // Setting the filter also asks for the first row shown, here the event log packet
             // with count 1.
             ASSERT_TRUE(w.delivered());
             EXPECT_EQ(w.model.selectedPacket()->packetCount, 1);
             // Unlike a filter change, an update acts at once: filter, rows and selection are
             // checked without running the event loop.
             w.model.updatePackets(*w.timeSetup);
             EXPECT_EQ(w.model.packetFilter(), PacketFilter::all());
             EXPECT_EQ(w.model.filteredPacketCount(), 3u);
             EXPECT_EQ(w.model.selectedPacket()->packetCount, 0);
         }},
        {"first and last selection",
         [] {
             Window w(tavoProject(3, T::status));
             EXPECT_TRUE(w.model.isFirstPacketSelected());
             EXPECT_FALSE(w.model.isLastPacketSelected());
             EXPECT_EQ(w.model.selectPreviousPacket(), 0);
             // The cast picks the overload that takes a row and selects at once; the double
             // overload takes a position from 0 to 1 and is debounced.
             w.model.selectPacket(int64_t(2));
             EXPECT_TRUE(w.model.isLastPacketSelected());
             EXPECT_EQ(w.model.selectNextPacket(), 1);
             Window one(tavoProject(1, T::status));
             EXPECT_TRUE(one.model.isFirstPacketSelected());
             EXPECT_TRUE(one.model.isLastPacketSelected());
         }},
        {"five rows, third selected: next gives 0.75 and selects the fourth later",
         [] {
             Window w(tavoProject(5, T::status));
             w.model.selectPacket(int64_t(2));
             // The position is the new row divided by the last row: row 3 of 0 to 4 gives 3 / 4 =
             // 0.75, and going back to row 2 gives 2 / 4 = 0.5. Both are exact in binary, so plain
             // equality is enough.
             EXPECT_EQ(w.model.selectNextPacket(), 0.75);
             EXPECT_EQ(w.selected(), 2u) << "not before the debounce";
             ASSERT_TRUE(w.delivered());
             EXPECT_EQ(w.selected(), 3u);
             EXPECT_EQ(w.model.selectPreviousPacket(), 0.5);
             ASSERT_TRUE(w.delivered());
             EXPECT_EQ(w.selected(), 2u);
         }},
        {"0.5 on eleven rows asks for row 5; a position that is not finite asks nothing",
         [] {
             Window w(tavoProject(11, T::status));
             // A position is scaled by the last row, not by the number of rows: 0.5 * 10 = 5.
             w.model.selectPacket(0.5);
             ASSERT_TRUE(w.delivered());
             EXPECT_EQ(w.selected(), 5u);
             // Nothing is asked; a later request is delivered as usual.
             for (const double p : {std::nan(""), double(INFINITY), -double(INFINITY), 1e300})
                 w.model.selectPacket(p);
             // Converting a NaN, an infinity or 1e300 to an integer is undefined in C++, so such
             // positions have to be dropped before they become a row. This request shows that they
             // leave nothing behind that blocks the next one.
             w.model.requestPacket(7);
             ASSERT_TRUE(w.delivered());
             EXPECT_EQ(w.selected(), 7u);
         }},
        {"sort by generation time, then the first row",
         [] {
             // The generation times are 30, 10, 20 and 10. Packets 1 and 3 tie at 10 and keep
             // their receiving order, then come 2 at 20 and 0 at 30.
             Window w(tavoProject({{T::status, 30}, {T::status, 10}, {T::evtlog, 20}, {T::status, 10}}));
             w.model.selectPacket(int64_t(2));
             w.model.sortPackets(PacketSortOrder::generationTime);
             EXPECT_EQ(counts(w.model.packets()), (std::vector<int64_t>{1, 3, 2, 0}));
             ASSERT_TRUE(w.delivered());
             EXPECT_EQ(w.model.selectedPacket()->packetCount, 1);
             // Filtering keeps the sort order, and sorting again below keeps the filter: packet 2,
             // the event log, stays out both times.
             w.model.setPacketFilter(PacketFilter::status());
             EXPECT_EQ(counts(w.model.filteredPackets()), (std::vector<int64_t>{1, 3, 0}));
             w.model.sortPackets(PacketSortOrder::receiving);
             EXPECT_EQ(counts(w.model.filteredPackets()), (std::vector<int64_t>{0, 1, 3}));
             EXPECT_EQ(w.model.packetSortOrder(), PacketSortOrder::receiving);
         }},
        {"packet kinds of the whole list",
         [] {
             Window w(tavoProject({{T::status}, {T::sciCatalog}}));
             // This filter shows no rows, so the answers below can come only from the whole list.
             w.model.setPacketFilter(PacketFilter::science());
             EXPECT_TRUE(w.model.hasStatusPackets());
             EXPECT_TRUE(w.model.hasCatalogPackets());
             EXPECT_FALSE(w.model.hasLogPackets());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

// A request made for a row of the longer list is ignored once the list has
// shrunk, never used to index it.
TEST(AnalyzerViewModel, ARequestDeliveredAfterTheListShrankIsIgnored) {
    Window w(tavoProject({{T::status}, {T::evtlog}, {T::status}, {T::status}, {T::status}}));
    TestLog::LogCapture log({"AnalyzerViewModel"}, spdlog::level::debug);
    w.model.selectPacket(0.9); // row 4 of five
    // One row is left, and the filter asks for it. The next request takes the place of that one;
    // otherwise packet 1 would become selected.
    w.model.setPacketFilter(PacketFilter::reporting());
    w.model.requestPacket(4);
    QSignalSpy selected(&w.model, &AnalyzerViewModel::selectionChanged);
    // An ignored request emits no signal to wait for, so the log line is the sign that it was
    // delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.text().find("is not among the 1 rows shown") != std::string::npos; }));
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(w.model.selectedPacket()->packetCount, 0);
    // An emptied list clears the selection.
    w.model.setPacketFilter(PacketFilter::catalog());
    // Clearing the selection is debounced like any other change of it.
    ASSERT_TRUE(w.delivered());
    EXPECT_FALSE(w.model.selectedPacketID());
    EXPECT_FALSE(w.model.selectedPacket());
}

TEST(AnalyzerViewModel, AFailingSetUpGivesOneAlertAndTheRowsAreStillBuilt) {
    auto project = tavoProject(2, T::status);
    // An unknown family is what makes the set-up fail.
    project->spectrometerFamily.write("NO SUCH FAMILY");
    auto timeSetup = std::make_shared<TimeSetup>(project);
    // Built directly, without Window, so the rows counted at the end come from the updatePackets
    // call made after the failure.
    AnalyzerViewModel model(project, PreferenceManager::shared(), timeSetup);
    TestLog::LogCapture log({"AnalyzerViewModel"}, spdlog::level::debug);
    QSignalSpy alerts(&model, &AnalyzerViewModel::alertChanged);
    QSignalSpy setUp(&model, &AnalyzerViewModel::projectSetUp);
    model.setUpProject();
    ASSERT_TRUE(setUp.wait());
    // The signal's first argument tells whether the set-up succeeded.
    EXPECT_FALSE(setUp.at(0).at(0).toBool());
    EXPECT_EQ(alerts.count(), 1);
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Failed to setup project properly!");
    EXPECT_FALSE(model.alert()->message.empty());
    EXPECT_TRUE(model.presentAlert());
    EXPECT_NE(log.text().find("error|Failed to setup project properly!: " + model.alert()->message), std::string::npos)
        << log.text();
    model.updatePackets(*timeSetup);
    EXPECT_EQ(model.packetCount(), 2u);
    model.dismissAlert();
    EXPECT_FALSE(model.alert());
    EXPECT_FALSE(model.presentAlert());
}

TEST(AnalyzerViewModel, AReinitialisedProjectRetitlesTheWindow) {
    auto project = tavoProject(1, T::status);
    project->projectName.write("Before");
    auto timeSetup = std::make_shared<TimeSetup>(project);
    AnalyzerViewModel model(project, PreferenceManager::shared(), timeSetup);
    EXPECT_EQ(model.windowTitle(), "Before");
    QSignalSpy done(&model, &AnalyzerViewModel::projectReinitialised);
    // The new name goes into a copy that is handed over whole. The title is read once
    // projectReinitialised has arrived with true as its first argument.
    auto edited = project->copy();
    edited->projectName.write("After");
    model.reinitProject(edited);
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(done.at(0).at(0).toBool());
    EXPECT_EQ(model.windowTitle(), "After");
    EXPECT_FALSE(model.alert());
}
