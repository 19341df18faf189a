/*
 * Checks the two view models behind the catalogue's detail panes. The first turns a catalog into
 * category shares, a histogram of event rates and the dates of the first and last event; the
 * second turns one selected event into peak stems, charges, signal-to-noise and rise-time texts.
 * The catalog model takes everything in a single update with catalog, project and time set-up, and
 * rates need the events to be dated through the last two. The event model keeps the selected event
 * and the charge conversions apart, so either can change alone. Expected values are worked out in
 * the tests, mostly in Julian days.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CatalogFixtures.hpp"
#include "CatalogSky.hpp"
#include "app/catalog/EventCatalgogDetailsViewModel.hpp"
#include "app/catalog/EventCatatalogEventDetailsViewModel.hpp"
#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"

namespace {

using namespace Corvale;
using namespace CatalogFixtures;

// The Julian day of reference-date seconds (2001-01-01T00:00:00Z is JD 2451910.5).
double julianDay(double seconds) { return 2451910.5 + seconds / 86400; }

// A Tavo project without SPICE whose clock counts from the reference date.
std::shared_ptr<Project> clockProject(const std::string& family = "TAVO") {
    // With the epoch at reference date 0, an instrument time of 3600 means 3600 s after the
    // reference date, so julianDay() can be applied to instrument times directly.
    auto project = std::make_shared<Project>();
    project->spectrometerFamily.write(family);
    project->instrumentClockEpoch.write(Support::Date(0));
    return project;
}

std::map<int64_t, int64_t> categories(size_t n) {
    std::map<int64_t, int64_t> map;
    // The categories are numbered 1, 3, 5 and so on, so a label made from the position instead of
    // the category number would be noticed.
    for (size_t i = 0; i < n; ++i) map[int64_t(i * 2 + 1)] = 1;
    return map;
}

TEST(EventCatalogDetails, CategoryLabelsAndPalette) {
    // The plot palette's sRGB values, in order.
    const int rgb[9][3] = {{252, 40, 71},  {255, 174, 66}, {113, 188, 120}, {0, 204, 153}, {119, 221, 231},
                           {31, 117, 254}, {93, 118, 203}, {120, 81, 169},  {255, 85, 163}};
    const auto palette = categoryPalette();
    ASSERT_EQ(palette.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(palette[i].red * 255, rgb[i][0], 1e-9);
        EXPECT_NEAR(palette[i].green * 255, rgb[i][1], 1e-9);
        EXPECT_NEAR(palette[i].blue * 255, rgb[i][2], 1e-9);
    }
    struct Case {
        size_t n;
        size_t every;
    };
    // Which labels are drawn depends on the number of categories: all of 9, every second of 12,
    // every third of 20 and 39, every fourth of 40 and 100, and again all of 150. The pair 39 and
    // 40 pins one change of step exactly.
    for (const auto c : {Case{9, 1}, Case{12, 2}, Case{20, 3}, Case{39, 3}, Case{40, 4}, Case{100, 4}, Case{150, 1}}) {
        EventCatalgogDetailsViewModel model;
        // Neither project nor time set-up is given, since category shares need no dates.
        model.update(catalog({}, categories(c.n), int64_t(c.n)), nullptr, nullptr);
        const auto& data = model.categoriesPlotData();
        ASSERT_TRUE(data);
        ASSERT_EQ(data->labels.size(), c.n);
        // Drawing order is reversed: slice k is category n − 1 − k.
        for (size_t k = 0; k < c.n; ++k) {
            const size_t i = c.n - 1 - k;
            // With 12 categories, slice 0 is position 11, which is odd and so blank; slice 1 is
            // position 10 and carries the label "21". Colours start over after nine, so position
            // 11 takes palette entry 2.
            EXPECT_EQ(data->labels[k], i % c.every == 0 ? std::to_string(i * 2 + 1) : "") << c.n << " " << i;
            EXPECT_EQ(data->fills[k], palette[i % 9]) << c.n << " " << i;
            EXPECT_NEAR(data->values[k], 100.0 / double(c.n), 1e-9);
        }
    }
}

TEST(EventCatalogDetails, CategoryShares) {
    EventCatalgogDetailsViewModel model;
    model.update(catalog({}, {{1, 5}, {2, 3}, {5, 2}}, 10), nullptr, nullptr);
    const auto palette = categoryPalette();
    const auto& data = *model.categoriesPlotData();
    // Counts 5, 3 and 2 out of 10 are 50, 30 and 20 percent, listed from the last category to the
    // first.
    EXPECT_EQ(data.values, (std::vector<double>{20, 30, 50}));
    EXPECT_EQ(data.labels, (std::vector<std::string>{"5", "2", "1"}));
    // The colour follows the position among the categories, not the number: category 5 is third
    // and takes entry 2.
    EXPECT_EQ(data.fills, (std::vector{palette[2], palette[1], palette[0]}));
    // A catalog that counts no events has no shares to show.
    model.update(catalog({}, {{1, 5}}, 0), nullptr, nullptr);
    // An event total of 0 still gives plot data, only with no values in it, whereas the missing
    // catalog below gives none at all.
    ASSERT_TRUE(model.categoriesPlotData());
    EXPECT_TRUE(model.categoriesPlotData()->values.empty());
    model.update(nullptr, nullptr, nullptr);
    EXPECT_FALSE(model.categoriesPlotData());
    EXPECT_FALSE(model.ratePlotData());
}

TEST(EventCatalogDetails, RateHistogram) {
    auto project = clockProject();
    auto timeSetup = std::make_shared<TimeSetup>(project);
    // Times 0 … 5000 s, the last one at the end: range [−1000, 6000] s in 10 widths of 700 s.
    std::vector<Events::ProcessedEvent> events;
    // Out of order: -3000 s lies before the range the first and last events set, and is not counted.
    for (const double t : {0.0, 100.0, -3000.0, 1000.0, 2600.0, 4000.0, 4100.0, 5000.0}) events.push_back(event(1, t));
    EventCatalgogDetailsViewModel model;
    model.update(catalog(events), project, timeSetup);
    const auto& data = model.ratePlotData();
    ASSERT_TRUE(data);
    // Eleven bins, although ten widths span the range: the last one begins where the range ends.
    ASSERT_EQ(data->x.size(), 11u);
    // The range reaches 1000 s beyond the first and the last event, a fifth of the 5000 s between
    // them.
    const double lower = julianDay(-1000), width = (julianDay(6000) - lower) / 10;
    EXPECT_NEAR(data->xRange[0], lower, 1e-9);
    EXPECT_NEAR(data->xRange[1], julianDay(6000), 1e-9);
    EXPECT_NEAR(data->xBin, float(width), 1e-9);
    // The half added to k puts each plotted position in the middle of its bin.
    for (size_t k = 0; k < 11; ++k) EXPECT_NEAR(data->x[k], lower + width * (double(k) + 0.5), 1e-7);
    // Independent count: edge[k] < t ≤ edge[k + 1], the first bin also holding its lower edge.
    std::vector<double> expected(11, 0);
    // Seven of the eight events count, so each adds 100 / 7 percent. Dividing by all eight would
    // make the bins add up to less than 100.
    const double counted = double(events.size() - 1);
    for (const auto& e : events) {
        const double t = julianDay(e.instrumentTime());
        if (t < lower) continue;
        // For t = 1000 s the upper edges -300 and 400 are passed and 1100 is not, so the event
        // lands in bin 2. A time on the lower edge stays in bin 0 because the search starts there.
        size_t k = 0;
        while (k + 1 < 11 && t > lower + width * double(k + 1) + 1e-12) ++k;
        expected[k] += 100.0 / counted;
    }
    for (size_t k = 0; k < 11; ++k) EXPECT_NEAR(data->y[k], expected[k], 1e-9) << k;
    EXPECT_EQ(data->y[10], 0); // the eleventh bin starts at the upper end
    const double largest = *std::max_element(expected.begin(), expected.end());
    // The fullest bins hold two events, 200 / 7 or about 28.6 percent, and the axis ends a tenth
    // above that, near 31.4.
    EXPECT_NEAR(data->yRange[1], largest * 1.1, 1e-9);
    // Bin 4 covers 1800 to 2500 s and holds no event. The first argument may be 2 but not 3, and
    // the second must stay below the eleven bins.
    EXPECT_EQ(data->value(2, 4), 0);
    EXPECT_FALSE(data->value(3, 0));
    EXPECT_FALSE(data->value(0, 11));
}

TEST(EventCatalogDetails, RateEdgeCases) {
    auto project = clockProject();
    auto timeSetup = std::make_shared<TimeSetup>(project);
    EventCatalgogDetailsViewModel model;
    // One dated event: a range of one instant, all of it in the first bin.
    model.update(catalog({event(1, 3600)}), project, timeSetup);
    ASSERT_TRUE(model.ratePlotData());
    EXPECT_EQ(model.ratePlotData()->y[0], 100);
    // First and last event coincide, so the range has no length and the bin width is 0; the event
    // still counts in full.
    EXPECT_EQ(model.ratePlotData()->xBin, 0);
    // The last event before the first: nothing counted, no rate data.
    model.update(catalog({event(1, 5000), event(2, 100)}), project, timeSetup);
    // The order in the list decides which event is first and last, not the smaller and larger
    // time.
    EXPECT_FALSE(model.ratePlotData());
    // No events.
    model.update(catalog({}), project, timeSetup);
    EXPECT_FALSE(model.ratePlotData());
    // Without SPICE and without a time set-up nothing is dated.
    model.update(catalog({event(1, 5)}), project, nullptr);
    EXPECT_FALSE(model.ratePlotData());
    EXPECT_FALSE(model.firstEventTime());
    // A Qor project has no clock rules.
    auto qor = clockProject("QOR");
    // Two events at different times, so the missing rates come from the project's family and not
    // from an empty range.
    model.update(catalog({event(1, 5), event(2, 50)}), qor, std::make_shared<TimeSetup>(qor));
    EXPECT_FALSE(model.ratePlotData());
}

using EventCatalogDetailsWithSpice = WithLoadedSky<>;

// With the project's SPICE set-up loaded the event times are read on the
// clock of the set-up's spacecraft: the test sky's Ruma host clock gives
// ET = 1000 s + instrument time, and the Julian day (UTC) is
// 2451545 + (ET − 64.184 s) / 86400 in 2000. The Tavo host has no clock
// there, so a set-up naming it dates nothing.
TEST_F(EventCatalogDetailsWithSpice, RateOnTheClockOfTheSetUpSpacecraft) {
    for (const auto spacecraft : {Spice::SpiceObject::rumaHost, Spice::SpiceObject::tavoHost}) {
        auto project = clockProject();
        // A copy, so that changing the spacecraft leaves the suite's shared set-up as the other
        // tests expect it.
        auto used = *setup();
        used.spacecraft = spacecraft;
        // Sent before the time set-up is created and the model updated, so both work with the
        // project's changed set-up.
        project->spiceSetup->send(used);
        EventCatalgogDetailsViewModel model;
        model.update(catalog({event(1, 0), event(2, 5000)}), project, std::make_shared<TimeSetup>(project));
        if (spacecraft == Spice::SpiceObject::tavoHost) {
            EXPECT_FALSE(model.ratePlotData());
            continue;
        }
        ASSERT_TRUE(model.ratePlotData());
        const auto jd = [](double t) { return 2451545.0 + (1000 + t - 64.184) / 86400; };
        // The events at 0 and 5000 s give the same range, -1000 to 6000 s, as in the histogram
        // test above.
        EXPECT_NEAR(model.ratePlotData()->xRange[0], jd(-1000), 1e-6);
        EXPECT_NEAR(model.ratePlotData()->xRange[1], jd(6000), 1e-6);
        // In widths of 700 s the two events lie 1000 / 700 = 1.4 and 6000 / 700 = 8.6 widths from
        // the lower end, hence bins 1 and 8.
        EXPECT_DOUBLE_EQ(model.ratePlotData()->y[1] + model.ratePlotData()->y[8], 100);
    }
}

TEST(EventCatalogDetails, FirstAndLastEventDates) {
    using CP = PacketHandler::CatalogParameter;
    auto project = clockProject();
    auto timeSetup = std::make_shared<TimeSetup>(project);
    EventCatalgogDetailsViewModel model;
    model.update(catalog({event(1, 10)}, {}, std::nullopt,
                         {{CP::firstEventSeconds, 100}, {CP::firstEventTicks, 50000}, {CP::lastEventSeconds, 200},
                          {CP::lastEventSubseconds, 0}}),
                 project, timeSetup);
    ASSERT_TRUE(model.firstEventTime() && model.lastEventTime());
    // 100 s and 50000 ticks make 101 s, so one tick counts as 20 µs. The last event gives a
    // fraction of 0 and stays at 200 s.
    EXPECT_NEAR(model.firstEventTime()->timeIntervalSinceReferenceDate(), 101, 1e-9);
    EXPECT_NEAR(model.lastEventTime()->timeIntervalSinceReferenceDate(), 200, 1e-9);
    model.update(catalog({event(1, 10)}), project, timeSetup);
    // The catalog still holds an event with an instrument time, but the dates come from the
    // catalog's parameters, which are now absent.
    EXPECT_FALSE(model.firstEventTime());
}

// ---- Event details ----

Parameters peaks(int count, int64_t mean, std::vector<int64_t> amplitudes) {
    // One entry per peak slot, so at most five amplitudes may be passed. The count is a separate
    // argument, which lets a case claim seven peaks and describe five.
    const P index[] = {P::tofPeak1Index, P::tofPeak2Index, P::tofPeak3Index, P::tofPeak4Index, P::tofPeak5Index};
    const P time[] = {P::tofPeak1Time, P::tofPeak2Time, P::tofPeak3Time, P::tofPeak4Time, P::tofPeak5Time};
    const P amplitude[] = {P::tofPeak1Amplitude, P::tofPeak2Amplitude, P::tofPeak3Amplitude, P::tofPeak4Amplitude,
                           P::tofPeak5Amplitude};
    Parameters p{{P::peakCount, integer(count)}, {P::tofMean, integer(mean)}};
    // Peak i gets index 10 * i and a time of i + 1 µs, so the third peak lies at 3 µs.
    for (size_t i = 0; i < amplitudes.size(); ++i)
        p = p + Parameters{{index[i], integer(int64_t(i) * 10)}, {time[i], real(double(i + 1) * 1e-6)},
                           {amplitude[i], integer(amplitudes[i])}};
    return p;
}

std::shared_ptr<const CatalogEventRow> row(const Parameters& p) {
    // Built with empty conversions and no geometry: any charge text the model shows must come from
    // factors given to the model itself.
    return std::make_shared<const CatalogEventRow>(event(1, 10, p), ChargeConversions{}, nullptr);
}

TEST(EventCatalogEventDetails, PeakTextsAndPlotData) {
    struct Case {
        const char* name;
        Parameters parameters;
        const char* text;
        // Number of peaks expected in the plot; 0 means no plot data at all, while the text may
        // still name a count.
        size_t stems;
    };
    const Case cases[] = {
        {"one peak", peaks(1, 100, {300}), "1 Peak", 1},
        {"no peaks", peaks(0, 100, {}), "0 Peaks", 0},
        {"no count", {{P::tofMean, integer(100)}}, "", 0},
        {"seven counted, five readable", peaks(7, 100, {300, 200, 500, 100, 150}), "7 Peaks", 5},
        {"no mean", Parameters{{P::peakCount, integer(1)}, {P::tofPeak1Index, integer(1)}, {P::tofPeak1Time, real(1e-6)},
                                {P::tofPeak1Amplitude, integer(300)}}, "1 Peak", 0},
        // The first peak at the baseline gives no height to scale by.
        {"first peak at the mean", peaks(2, 100, {100, 300}), "2 Peaks", 0},
        {"count without readable peaks", peaks(2, 100, {}), "2 Peaks", 0},
    };
    for (const auto& c : cases) {
        EventCatatalogEventDetailsViewModel model;
        model.setCatalogEvent(row(c.parameters));
        EXPECT_EQ(model.peaksText(), c.text) << c.name;
        if (c.stems == 0) {
            EXPECT_FALSE(model.plotData()) << c.name;
            continue;
        }
        ASSERT_TRUE(model.plotData()) << c.name;
        const auto& data = *model.plotData();
        // Every stem takes three points: its foot at 0, its tip, and an empty point that separates
        // it from the next stem.
        ASSERT_EQ(data.xPeaks.size(), 3 * c.stems) << c.name;
        ASSERT_EQ(data.yPeaks.size(), 3 * c.stems) << c.name;
        ASSERT_EQ(data.annotations.size(), c.stems) << c.name;
        // Heights are measured from the mean and scaled by the first peak, which is therefore 1:
        // (300 - 100) / (300 - 100).
        EXPECT_EQ(*data.yPeaks[1], 1.0f) << c.name;
        EXPECT_EQ(data.annotations[0].label, "1.00µs") << c.name;
        EXPECT_FALSE(data.xPeaks[2]) << c.name;
        EXPECT_FALSE(data.value(0, 2)) << c.name;
        EXPECT_FALSE(data.value(2, 0)) << c.name;
    }
    EventCatatalogEventDetailsViewModel model;
    model.setCatalogEvent(row(peaks(7, 100, {300, 200, 500, 100, 150})));
    const auto& data = *model.plotData();
    EXPECT_EQ(data.yPeaks[7], 2.0f); // (500 − 100) / (300 − 100)
    EXPECT_EQ(data.yPeaks[6], 0.0f);
    // Point 6 is the foot of the third stem, and its time of 3e-6 s is given in microseconds.
    EXPECT_DOUBLE_EQ(*data.value(0, 6), 3.0);
    // The fourth peak sits exactly at the mean and has no height, yet it keeps its place, so the
    // fifth is still annotation 4.
    EXPECT_EQ(data.annotations[4].label, "5.00µs");
    // Copied before the event is set again, since setting even the same event gives the plot data
    // a new id.
    const auto first = data.id;
    model.setCatalogEvent(model.catalogEvent());
    EXPECT_FALSE(model.plotData()->id == first);
    model.setCatalogEvent(nullptr);
    EXPECT_FALSE(model.plotData());
    EXPECT_EQ(model.peaksText(), "");
}

TEST(EventCatalogEventDetails, ChargesSignalToNoiseAndRiseTimes) {
    // The ion grid channel has both its 10 and 90 percent points, while the target channel lacks
    // the 90 percent one and so can have no rise time.
    const auto p = qiMaximum(200) + qtMaximum(50) + Parameters{{P::qiS2N, integer(42)}, {P::qiTimeAt10PercentAmplitude, real(1e-6)},
                                                               {P::qiTimeAt90PercentAmplitude, real(4e-6)},
                                                               {P::qi10PercentAmplitude, integer(20)},
                                                               {P::qi90PercentAmplitude, integer(180)},
                                                               {P::qtTimeAt10PercentAmplitude, real(1e-6)},
                                                               {P::qt10PercentAmplitude, integer(5)}};
    EventCatatalogEventDetailsViewModel model;
    model.setCatalogEvent(row(p));
    // Before the window gives the factors there are no charges.
    EXPECT_EQ(model.chargeText(Waveforms::WaveformType::ionGridWaveform), "");
    // The event is not set again afterwards, so the charge texts have to follow a change of
    // factors by themselves.
    model.updateChargeConversions(spectrometer(1e15f, 1e15f, std::nullopt).get());
    EXPECT_FALSE(model.chargeConversions().qv);
    // Amplitude 200 over the factor 1e15 is 2e-13 C.
    EXPECT_EQ(model.chargeText(Waveforms::WaveformType::ionGridWaveform), "0.2pC"); // 2e-13 C
    EXPECT_EQ(model.chargeText(Waveforms::WaveformType::midGainWaveform), "");
    EXPECT_EQ(model.chargeText(Waveforms::WaveformType::velocityGridWaveform), "");
    EXPECT_EQ(model.signalToNoiseText(P::qiS2N), "42");
    EXPECT_EQ(model.signalToNoiseText(P::qtS2N), "");
    // From 1 µs at 10 percent to 4 µs at 90 percent, which takes 3 µs.
    EXPECT_EQ(model.riseTimeText(Waveforms::WaveformType::ionGridWaveform), "3µs");
    EXPECT_EQ(model.riseTimeText(Waveforms::WaveformType::targetWaveform), "");
    model.setCatalogEvent(nullptr);
    // The factors are still set, but without an event there is no amplitude to convert, so the
    // text is empty and not a zero charge.
    EXPECT_EQ(model.chargeText(Waveforms::WaveformType::ionGridWaveform), "");
    EXPECT_EQ(model.riseTimeText(Waveforms::WaveformType::ionGridWaveform), "");
}

} // namespace
