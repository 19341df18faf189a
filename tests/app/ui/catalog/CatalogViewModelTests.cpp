/*
 * Exercises the model behind the event catalogue window: choosing a catalogue, loading its rows in
 * the background, sorting, selection, spacecraft distances and project statuses. Tests build a
 * project, give it to a model, call loadCatalogs and wait for loading to end before they read
 * rows. Selection and sorting answer at once, whereas rows and statuses arrive through the event
 * loop. The charges in the rows come from the project's spectrometer, so small round factors keep
 * the expected numbers easy to follow.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "../../catalog/CatalogSky.hpp"
#include "app/project/Project.hpp"
#include "app/ui/catalog/CatalogViewModel.hpp"

using namespace Corvale;
using namespace CatalogFixtures;

namespace {

// In milliseconds. It is a ceiling for slow machines, since a wait ends as soon as its condition
// holds.
constexpr int patience = 120000;
template <typename Condition> bool waitFor(Condition condition) { return QTest::qWaitFor(condition, patience); }

// The default spectrometer has the factor 2 in each place, so a charge comes out as half the
// amplitude.
std::shared_ptr<Project> project(std::vector<std::shared_ptr<PacketHandler::CatalogData>> catalogs,
                                 std::shared_ptr<Instruments::Spectrometer> s = spectrometer(2, 2, 2)) {
    auto p = std::make_shared<Project>();
    p->spectrometer.write(std::move(s));
    p->catalogs.write(std::move(catalogs));
    return p;
}

std::vector<Events::ProcessedEvent> events(std::vector<int64_t> numbers) {
    std::vector<Events::ProcessedEvent> list;
    // Event 3, for example, gets the time 30 and the qi amplitude 6, so times and amplitudes rise
    // with the number.
    for (const auto n : numbers) list.push_back(event(n, double(n) * 10, qiMaximum(n * 2)));
    return list;
}

// Returns at once when no load is under way, so it has to follow the call that starts one.
bool loaded(const CatalogViewModel& model) { return waitFor([&] { return !model.isLoading(); }); }

std::vector<int64_t> numbers(const CatalogViewModel& model) {
    std::vector<int64_t> n;
    for (const auto& r : model.rows()) n.push_back(r->eventNumber());
    return n;
}

TEST(CatalogViewModel, NoCatalogsAndAnEmptyOne) {
    // The first pass has no catalogue at all, the second has one without events. They differ just
    // in whether a catalogue is selected.
    for (const bool empty : {false, true}) {
        CatalogViewModel model(project(empty ? std::vector{catalog({})} : std::vector<std::shared_ptr<PacketHandler::CatalogData>>{}));
        model.loadCatalogs();
        ASSERT_TRUE(loaded(model));
        EXPECT_TRUE(model.rows().empty());
        EXPECT_FALSE(model.selectedRow());
        EXPECT_FALSE(model.selectedRowID());
        EXPECT_FALSE(model.alert());
        EXPECT_EQ(bool(model.selectedCatalog()), empty);
        EXPECT_TRUE(model.isFirstCatalogSelected());
        EXPECT_TRUE(model.isLastCatalogSelected());
        // Stepping returns the resulting slider position. With nowhere to go it stays at the end
        // asked for, 0 or 1.
        EXPECT_EQ(model.selectPreviousCatalog(), 0.0);
        EXPECT_EQ(model.selectNextCatalog(), 1.0);
        model.selectCatalogAtPosition(0.5); // no index to go to: nothing happens
    }
}

TEST(CatalogViewModel, FourCatalogsStepped) {
    std::vector<std::shared_ptr<PacketHandler::CatalogData>> catalogs;
    // The events go in with the higher number first, so ascending rows show that the model sorted
    // them. Catalogue 2 holds 22 and 21.
    for (int i = 0; i < 4; ++i) catalogs.push_back(catalog(events({int64_t(i * 10 + 2), int64_t(i * 10 + 1)})));
    CatalogViewModel model(project(catalogs));
    model.loadCatalogs();
    ASSERT_TRUE(loaded(model));
    EXPECT_EQ(model.selectedCatalog(), catalogs[0]);
    EXPECT_EQ(numbers(model), (std::vector<int64_t>{1, 2})); // ascending event numbers at first
    EXPECT_EQ(model.selectedRow()->eventNumber(), 1);
    EXPECT_EQ(model.selectPreviousCatalog(), 0.0);
    EXPECT_EQ(model.selectedCatalog(), catalogs[0]);
    model.selectCatalog(size_t(1));
    // From index 1 the step leads to index 2, and the position is the index over the last index, 2
    // / 3.
    EXPECT_DOUBLE_EQ(model.selectNextCatalog(), 2.0 / 3.0);
    EXPECT_EQ(model.selectedCatalog(), catalogs[2]);
    ASSERT_TRUE(loaded(model));
    EXPECT_EQ(numbers(model), (std::vector<int64_t>{21, 22}));
    model.selectCatalogAtPosition(1.0);
    EXPECT_TRUE(model.isLastCatalogSelected());
    EXPECT_EQ(model.selectNextCatalog(), 1.0);
    model.selectCatalogAtPosition(0.5); // (4 − 1) × 0.5 = 1.5 rounds away from zero
    EXPECT_EQ(model.selectedCatalog(), catalogs[2]);
    // An index past the end changes nothing, unlike the unknown id below, which clears the
    // selection and with it the rows.
    model.selectCatalog(size_t(9));
    EXPECT_EQ(model.selectedCatalog(), catalogs[2]);
    model.selectCatalog(std::optional<Support::UUID>(Support::UUID()));
    EXPECT_FALSE(model.selectedCatalog());
    ASSERT_TRUE(loaded(model));
    EXPECT_TRUE(model.rows().empty());
    // Selecting quickly: only the last catalog's rows arrive.
    model.selectCatalog(size_t(0));
    model.selectCatalog(size_t(3));
    ASSERT_TRUE(loaded(model));
    EXPECT_EQ(numbers(model), (std::vector<int64_t>{31, 32}));
}

TEST(CatalogViewModel, SortingKeepsTheSelection) {
    CatalogViewModel model(project({catalog(events({3, 1, 2}))}));
    model.loadCatalogs();
    ASSERT_TRUE(loaded(model));
    // The rows are ascending by now, so index 1 is event 2, although it was given last.
    model.setSelectedRowID(model.rows()[1]->id());
    const auto selected = model.selectedRowID();
    EXPECT_EQ(model.selectedRow()->eventNumber(), 2);
    QSignalSpy sorted(&model, &CatalogViewModel::rowsChanged);
    model.setSortOrder({{CatalogSortKey::eventNumber, true}});
    EXPECT_EQ(sorted.size(), 0); // the same order again
    // The amplitude is twice the event number, so descending qi gives 3, 2, 1. The signal is
    // counted without a wait because sorting happens within the call.
    model.setSortOrder({{CatalogSortKey::qiMax, false}});
    EXPECT_EQ(sorted.size(), 1);
    EXPECT_EQ(numbers(model), (std::vector<int64_t>{3, 2, 1}));
    EXPECT_EQ(model.selectedRowID(), selected);
    // An unknown id or clearing the id keep the selected row.
    model.setSelectedRowID(Support::UUID());
    EXPECT_EQ(model.selectedRow()->eventNumber(), 2);
    model.setSelectedRowID(std::nullopt);
    EXPECT_EQ(model.selectedRow()->eventNumber(), 2);
    // The charges are this model's: qi amplitude 2n over the factor 2.
    EXPECT_DOUBLE_EQ(model.rows()[0]->qiMaxValue(), 3);
}

TEST(CatalogViewModel, TwoProjectsKeepTheirOwnCharges) {
    // Both projects hold the same catalogue object, whose amplitude is 8. Charges stored in the
    // shared event instead of the row would make one model show the other's: 8 / 2 is 4, 8 / 8 is
    // 1.
    const auto shared = catalog(events({4}));
    CatalogViewModel first(project({shared}, spectrometer(2, 2, 2)));
    CatalogViewModel second(project({shared}, spectrometer(8, 8, 8)));
    // Both loads are started before either is waited for, so that they may overlap.
    second.loadCatalogs();
    first.loadCatalogs();
    ASSERT_TRUE(loaded(first) && loaded(second));
    EXPECT_DOUBLE_EQ(first.rows()[0]->qiMaxValue(), 4);
    EXPECT_DOUBLE_EQ(second.rows()[0]->qiMaxValue(), 1);
}

using CatalogViewModelWithSpice = WithLoadedSky<>;

TEST_F(CatalogViewModelWithSpice, DistancesOnTheProjectsClockAndOneAlertForFailures) {
    const auto observables = std::vector{distance("dE", 25000, "RS", "%.1f"), distance("dS", 1, "km", "%.0f")};
    for (const auto spacecraft : {Spice::SpiceObject::rumaHost, Spice::SpiceObject::tavoHost}) {
        auto p = project({catalog(events({1, 2, 3}))}, spectrometer(2, 2, 2, observables));
        // A copy of the shared set-up is changed, so the second pass starts from the same values
        // as the first.
        auto used = *setup();
        used.spacecraft = spacecraft;
        p->spiceSetup->send(used);
        CatalogViewModel model(p);
        // Two observables flag the first two of the three columns, even before anything is loaded
        // and even when the conversion will fail.
        EXPECT_EQ(model.distanceColumns().shown, (std::array<bool, 3>{true, true, false}));
        QSignalSpy alerts(&model, &CatalogViewModel::alertChanged);
        model.loadCatalogs();
        ASSERT_TRUE(loaded(model));
        ASSERT_EQ(model.rows().size(), 3u);
        const bool fails = spacecraft == Spice::SpiceObject::tavoHost; // no clock for the Tavo host
        EXPECT_EQ(model.rows()[0]->distance1().text, fails ? "" : "2.0 RS");
        // A failed distance must not cost the row its charge: event 3 still has 6 / 2.
        EXPECT_DOUBLE_EQ(model.rows()[2]->qiMaxValue(), 3);
        // Three rows fail to convert, yet the alert changes once.
        EXPECT_EQ(alerts.size(), fails ? 1 : 0);
        EXPECT_EQ(bool(model.alert()), fails);
        if (fails) {
            EXPECT_EQ(model.alert()->title, "An Spice issue occured!");
            EXPECT_FALSE(model.alert()->message.empty());
            model.clearAlert();
            EXPECT_FALSE(model.alert());
        }
    }
}

// Statuses are debounced by 0.05 s and repeats dropped; the two that concern
// the catalogue raise the distance columns, however late the spectrometer
// got its observables.
TEST_F(CatalogViewModelWithSpice, StatusesDebouncedAndRepeatsDropped) {
    auto s = spectrometer(1, 1, 1);
    auto p = project({catalog(events({1}))}, s);
    p->spiceSetup->send(*setup());
    CatalogViewModel model(p);
    EXPECT_EQ(model.distanceColumns().shown, (std::array<bool, 3>{false, false, false}));
    QSignalSpy delivered(&model, &CatalogViewModel::statusDelivered);
    QSignalSpy columns(&model, &CatalogViewModel::updateTableColumns);
    // The observables are written after the model was made, so their names can show up only if the
    // model reads the spectrometer again.
    s->orbitObservables.write(std::vector{distance("dE", 1, "km", "%.0f")});
    p->status->send(ProjectStatus::Case::spiceDataDidChange);
    // Sent within the debounce time of the status before, this one replaces it: one delivery
    // follows, carrying the later status.
    p->status->send(ProjectStatus::Case::spectrometerDidChange);
    ASSERT_TRUE(waitFor([&] { return delivered.size() >= 1; }));
    EXPECT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0][0].value<ProjectStatus::Case>(), ProjectStatus::Case::spectrometerDidChange);
    EXPECT_EQ(columns.size(), 1);
    EXPECT_EQ(model.distanceColumns().names[0], "dE");
    p->status->send(ProjectStatus::Case::spectrometerDidChange);
    ASSERT_TRUE(waitFor([&] { return delivered.size() == 2; }));
    // The second argument tells whether the status counted. A repeat is still delivered, but with
    // false, and leaves the columns alone.
    EXPECT_FALSE(delivered[1][1].toBool());
    EXPECT_EQ(columns.size(), 1);
    p->status->send(ProjectStatus::Case::spectraDidChange);
    ASSERT_TRUE(waitFor([&] { return delivered.size() == 3; }));
    // A status about spectra is delivered but does not concern the distance columns.
    EXPECT_EQ(columns.size(), 1);
    // Showing the window again follows the statuses afresh: the same status counts again.
    p->status->send(ProjectStatus::Case::spiceDataDidChange);
    ASSERT_TRUE(waitFor([&] { return delivered.size() == 4; }));
    EXPECT_EQ(columns.size(), 2);
    // Loading forgets the last status. The next spiceDataDidChange equals the one before it, and
    // would otherwise be dropped as a repeat.
    model.loadCatalogs();
    p->status->send(ProjectStatus::Case::spiceDataDidChange);
    ASSERT_TRUE(waitFor([&] { return delivered.size() == 5; }));
    EXPECT_TRUE(delivered[4][1].toBool());
    EXPECT_EQ(columns.size(), 3);
    // The load started above is left to finish before the model goes.
    ASSERT_TRUE(loaded(model));
}

} // namespace
