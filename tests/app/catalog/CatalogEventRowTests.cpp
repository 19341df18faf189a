/*
 * Checks the rows of the event catalogue: charges from amplitudes and conversion factors, default
 * values for missing parameters, sorting, and distances read from SPICE. Events and spectrometers
 * come from the fixtures; a spectrometer yields the charge conversions and, with a loaded set-up,
 * the geometry, and both go into CatalogRows::make together with the events. The plain tests pass
 * no geometry and so get no distances. Those on CatalogRowsWithSpice share one loaded sky, and
 * change copies of what they derive from it instead of the set-up itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "CatalogSky.hpp"
#include "app/catalog/CatalogDistanceColumns.hpp"
#include "app/catalog/CatalogRows.hpp"
#include "app/catalog/CatalogSortOrder.hpp"
#include "spice/SpiceError.hpp"
#include "spice/SpiceKernelPool.hpp"

namespace {

using namespace Corvale;
using namespace CatalogFixtures;
using Spice::SpiceObject;

struct ChargeCase {
    const char* name;
    // Conversion factors of the spectrometer; none leaves the channel's definition out altogether.
    std::optional<float> qi, qt, qv;
    Parameters parameters;
    // Expected charges, amplitude over factor: the first case gives 10 / 2 = 5, 10 / 4 = 2.5 and
    // 16 / 8 = 2. A channel lacking its factor or part of its amplitude triple is expected to give
    // 0.
    double qiMax, qtMax, qvMax;
};

TEST(CatalogEventRow, ChargesFromAmplitudesAndFactors) {
    const ChargeCase cases[] = {
        {"amplitude over factor", 2, 4, 8, qiMaximum(10) + qtMaximum(10) + qvMaximum(16), 5, 2.5, 2},
        {"no factors", std::nullopt, std::nullopt, std::nullopt, qiMaximum(10) + qtMaximum(10) + qvMaximum(10), 0, 0, 0},
        // A zero factor counts as missing instead of giving an infinite charge.
        {"zero factor", 0, 2, 2, qiMaximum(10) + qtMaximum(10), 0, 5, 0},
        // The amplitude counts only with its index and time.
        {"qt without its time", 2, 2, 2,
         qiMaximum(4) + Parameters{{P::qtMaximumAmplitude, integer(10)}, {P::qtMaximumAmplitudeIndex, integer(3)}}, 2, 0, 0},
        {"no parameters", 2, 2, 2, {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto s = spectrometer(c.qi, c.qt, c.qv);
        const CatalogEventRow row(event(1, 10, c.parameters), ChargeConversions::from(s.get()), nullptr);
        EXPECT_DOUBLE_EQ(row.qiMaxValue(), c.qiMax) << c.name;
        EXPECT_DOUBLE_EQ(row.qtMaxValue(), c.qtMax) << c.name;
        EXPECT_DOUBLE_EQ(row.qvMaxValue(), c.qvMax) << c.name;
        EXPECT_TRUE(std::isfinite(row.qiMaxValue()) && std::isfinite(row.qtMaxValue())) << c.name;
        // Without geometry the distance stays an empty text, whatever the charges are.
        EXPECT_EQ(row.distance1().text, "") << c.name;
    }
}

TEST(CatalogEventRow, DerivedColumnsOfMissingParameters) {
    const CatalogEventRow bare(event(7, 3, {}), {}, nullptr);
    // A missing category reads -1 while a missing peak count reads 0, so an event without a
    // category stays distinct from one in category 0.
    EXPECT_EQ(bare.category(), -1);
    EXPECT_EQ(bare.peakCount(), 0);
    const CatalogEventRow full(event(7, 3, {{P::category, integer(4)}, {P::peakCount, integer(2)}}), {}, nullptr);
    EXPECT_EQ(full.category(), 4);
    EXPECT_EQ(full.peakCount(), 2);
    EXPECT_EQ(full.eventNumber(), 7);
    // Rebuilt from the row's own processed event, because event() would construct another one with
    // its own Support::UUID().
    EXPECT_TRUE(bare == CatalogEventRow(bare.processedEvent(), {}, nullptr));
    EXPECT_FALSE(bare == full);
}

// Two projects with spectrometers of different factors: each window's rows
// keep the charges of their own project, whichever was set up last.
TEST(CatalogEventRow, EachProjectKeepsItsOwnCharges) {
    // The spectrometer is a temporary that ends with this statement, so the conversions have to
    // remain usable without it.
    const auto first = ChargeConversions::from(spectrometer(2, 2, 2).get());
    const auto second = ChargeConversions::from(spectrometer(5, 5, 5).get());
    const std::vector events{event(1, 1, qiMaximum(10))};
    const auto a = CatalogRows::make(events, first, std::nullopt);
    const auto b = CatalogRows::make(events, second, std::nullopt);
    // Built from the first factors after the second were used: 10 / 2 = 5, then 10 / 5 = 2, then 5
    // again. Factors kept in shared state would make this third result 2.
    const auto again = CatalogRows::make(events, first, std::nullopt);
    EXPECT_DOUBLE_EQ(a.rows[0]->qiMaxValue(), 5);
    EXPECT_DOUBLE_EQ(b.rows[0]->qiMaxValue(), 2);
    EXPECT_DOUBLE_EQ(again.rows[0]->qiMaxValue(), 5);
}

// Rows built on another thread from times read beforehand, while the thread
// that owns the events writes new times into them (as the Event Waveforms
// window does): the build reads no event's time, so the rows carry the times
// read before it and the two threads never touch the same memory.
TEST(CatalogEventRow, RowsOfTimesReadBeforehandWhileTheEventsAreUpdated) {
    auto events = std::make_shared<std::vector<Events::ProcessedEvent>>();
    for (int i = 0; i < 2000; ++i) events->push_back(event(i, 100.0 + i, qiMaximum(10)));
    // Has to be taken before the thread starts, as the loop below changes the times in the events
    // themselves.
    const auto times = CatalogRows::instrumentTimes(*events);
    CatalogRows rows;
    // The lambda refers to the locals by reference, so they must outlive the thread, and rows may
    // not be read until join() returns.
    std::thread build([&] { rows = CatalogRows::make(events, *events, times, {}, std::nullopt); });
    // Half a second is enough to tell the sources apart: a row that read its event late would show
    // 100.5 instead of 100 for the first event.
    for (auto& e : *events) e.setInstrumentTime(e.instrumentTime() + 0.5);
    build.join();
    ASSERT_EQ(rows.rows.size(), events->size());
    for (size_t i = 0; i < rows.rows.size(); ++i) EXPECT_DOUBLE_EQ(rows.rows[i]->instrumentTime(), 100.0 + double(i));
}

TEST(CatalogEventRow, SortOrders) {
    std::vector<std::shared_ptr<const CatalogEventRow>> rows;
    const auto add = [&](int64_t number, double time, int64_t category) {
        rows.push_back(std::make_shared<const CatalogEventRow>(event(number, time, {{P::category, integer(category)}}),
                                                               ChargeConversions{}, nullptr));
    };
    // By time the events run 2, 4, 3, 1. Events 3 and 2 share category 1, so sorting by category
    // needs the second key to settle their order.
    add(3, 30, 1);
    add(1, 50, 2);
    add(2, 10, 1);
    add(4, 20, -1);
    const auto numbers = [&] {
        std::vector<int64_t> n;
        for (const auto& r : rows) n.push_back(r->eventNumber());
        return n;
    };
    struct Case {
        CatalogSortOrder order;
        std::vector<int64_t> numbers;
    };
    const Case cases[] = {
        {{{CatalogSortKey::eventNumber, true}}, {1, 2, 3, 4}},
        {{{CatalogSortKey::eventNumber, false}}, {4, 3, 2, 1}},
        {{{CatalogSortKey::instrumentTime, true}}, {2, 4, 3, 1}},
        {{{CatalogSortKey::category, true}, {CatalogSortKey::eventNumber, false}}, {4, 3, 2, 1}},
        {{{CatalogSortKey::category, false}, {CatalogSortKey::instrumentTime, true}}, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        // Sorts in place, so each case starts from the order the previous one left. The expected
        // lists hold regardless, because every order in the table is free of ties.
        sortCatalogRows(rows, c.order);
        EXPECT_EQ(numbers(), c.numbers);
    }
}

using CatalogRowsWithSpice = WithLoadedSky<>;

TEST_F(CatalogRowsWithSpice, DistancesOfTheFirstThreeDistanceObservables) {
    struct Case {
        const char* name;
        std::vector<Spice::SpiceItem> observables;
        std::vector<std::string> texts;
    };
    // The unit is given in kilometres, so 50000 km reads 50000 / 20000 = 2.5 or 50000 / 25000 =
    // 2.0. The speed takes up no column, and the fourth distance is dropped. The pattern "%s%n" is
    // not applied as written: the value appears with one decimal.
    const Case cases[] = {
        {"two distances, a speed between them",
         {distance("D1", 20000, "km", "%.1f"), speed(), distance("dE", 25000, "RS", "%.1f")},
         {"2.5 km", "2.0 RS", ""}},
        {"four distances",
         {distance("a", 1, "km", "%.0f"), distance("b", 1000, "Mm", "%.2f"), distance("c", 1, "km", "%8.3e"),
          distance("d", 1, "km", "%.1f")},
         {"50000 km", "50.00 Mm", "5.000e+04 km", }},
        {"an unsafe pattern", {distance("s", 1000, "Mm", "%s%n")}, {"50.0 Mm", "", ""}},
    };
    for (const auto& c : cases) {
        const auto s = spectrometer(1, 1, 1, c.observables);
        const auto geometry = CatalogGeometry::make(s.get(), *setup());
        ASSERT_TRUE(geometry) << c.name;
        // The observer circles the Earth at a constant distance, so the clock values 500 and 900
        // do not affect the expected numbers.
        const auto rows = CatalogRows::make({event(1, 500, {}), event(2, 900, {})}, {}, geometry);
        ASSERT_EQ(rows.rows.size(), 2u) << c.name;
        EXPECT_FALSE(rows.error) << c.name;
        for (size_t i = 0; i < 3; ++i) {
            const std::string expected = i < c.texts.size() ? c.texts[i] : "";
            EXPECT_EQ(rows.rows[1]->distance(i).text, expected) << c.name << " " << i;
            // The number stays in kilometres whatever unit the text uses, so columns of different
            // units hold comparable values. An unused column holds 0.
            EXPECT_NEAR(rows.rows[1]->distance(i).number, expected.empty() ? 0 : 50000, 1e-3) << c.name << " " << i;
        }
    }
}

// The clock is read on the set-up's spacecraft (here the Ruma host); on a
// spacecraft without a clock every event fails, keeps its row and charges
// without distances, and the failure is kept for one alert.
TEST_F(CatalogRowsWithSpice, ClockOfTheSetUpSpacecraftAndFailedConversions) {
    // Measured from the Sun, not the Earth: this distance changes along the orbit, so a wrong time
    // would show in the result.
    const auto s = spectrometer(2, 2, 2, std::vector{distance("D", 1, "km", "%.0f", SpiceObject::sun)});
    auto geometry = CatalogGeometry::make(s.get(), *setup());
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->spacecraft, SpiceObject::rumaHost);
    const std::vector events{event(1, 0, qiMaximum(10)), event(2, 0, {})};
    const auto good = CatalogRows::make(events, ChargeConversions::from(s.get()), geometry);
    EXPECT_FALSE(good.error);
    ASSERT_EQ(good.rows.size(), 2u);
    // At clock 0 the ephemeris time is 1000 s: the Qor host has moved on its circle.
    const double w = SpiceTestSky::omega();
    const double x = SpiceTestSky::orbitRadius * std::cos(w * 1000), y = SpiceTestSky::orbitRadius * std::sin(w * 1000);
    // The observer stands at (x, y) and the Sun on the x axis at sunDistance, which makes the
    // separation hypot(sunDistance - x, y).
    EXPECT_NEAR(good.rows[0]->distance1().number, std::hypot(SpiceTestSky::sunDistance - x, y), 1e-3);

    // Events, charges and observables stay the same, so the failure below can come from the clock
    // alone.
    geometry->spacecraft = SpiceObject::tavoHost;
    const auto failed = CatalogRows::make(events, ChargeConversions::from(s.get()), geometry);
    // Must hold before the next line, since rethrowing a null exception pointer is undefined.
    ASSERT_TRUE(failed.error);
    EXPECT_THROW(std::rethrow_exception(failed.error), Spice::SpiceError);
    ASSERT_EQ(failed.rows.size(), 2u);
    EXPECT_EQ(failed.rows[0]->distance1().text, "");
    // 10 / 2 = 5, as without the failure: the charge does not depend on the conversion of the
    // time.
    EXPECT_DOUBLE_EQ(failed.rows[0]->qiMaxValue(), 5);
}

TEST_F(CatalogRowsWithSpice, GeometryAndColumnsOnlyWithLoadedSetUpAndObservables) {
    const auto two = spectrometer(1, 1, 1, std::vector{distance("dS", 1, "km", "%.1f"), distance("dE", 1, "km", "%.1f")});
    // Each of these three lacks one ingredient: the set-up, the list of observables, or the
    // spectrometer.
    EXPECT_FALSE(CatalogGeometry::make(two.get(), std::nullopt));
    EXPECT_FALSE(CatalogGeometry::make(spectrometer(1, 1, 1).get(), *setup()));
    EXPECT_FALSE(CatalogGeometry::make(nullptr, *setup()));
    // An empty list is not the same as no list: geometry is made here, though there is no distance
    // to compute.
    const auto none = spectrometer(1, 1, 1, std::vector<Spice::SpiceItem>{});
    ASSERT_TRUE(CatalogGeometry::make(none.get(), *setup()));

    CatalogDistanceColumns columns;
    columns.update(two.get(), std::nullopt);
    EXPECT_EQ(columns.shown, (std::array<bool, 3>{false, false, false}));
    columns.update(two.get(), *setup());
    // Two distances fill the first two columns, and the third stays hidden.
    EXPECT_EQ(columns.shown, (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(columns.names, (std::array<std::string, 3>{"dS", "dE", "D1"}));
    // Flags are only raised: a set-up no longer loaded or fewer observables leave them.
    columns.update(spectrometer(1, 1, 1, std::vector{distance("x", 1, "km", "%.1f")}).get(), *setup());
    columns.update(two.get(), std::nullopt);
    EXPECT_EQ(columns.shown, (std::array<bool, 3>{true, true, false}));
    // The smaller list replaced the first name and left the second alone. The last update, without
    // a set-up, did not bring "dS" back, so it changes neither flags nor names.
    EXPECT_EQ(columns.names, (std::array<std::string, 3>{"x", "dE", "D1"}));
}

} // namespace
