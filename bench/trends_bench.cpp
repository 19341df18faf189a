// The housekeeping trend window: building and drawing 20 channels of
// 1,000,000 samples each (series with gaps, ranges and statistics, the
// trend plot's panels filled from its data source and rendered) beside plain
// QCustomPlot drawing the same points in panels of the same size; and the
// look-up of the sample nearest to a click beside std::lower_bound on the
// sorted sample times. Goals: drawing within 1.5 times QCustomPlot, the
// look-up within 2 times std::lower_bound.
#include <benchmark/benchmark.h>
// Before Qt, whose `emit` macro the oneTBB headers would meet.
#include <tbb/parallel_for.h>

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <qcustomplot.h>

#include "QtBenchMain.hpp"
#include "app/housekeeping/HkCache.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/trends/HKTrendsPlotData.hpp"
#include "app/ui/trends/HKTrendsPlot.hpp"

using namespace Corvale;

namespace {

// Renders the same synthetic housekeeping series through the trend plot and through bare
// QCustomPlot panels, then times nearest-sample look-ups in the cache and in a sorted array. All
// four benchmarks read one Samples object, built on the first call of data() and never changed
// afterwards. Each fetches it before its timed loop, so generating it is not measured. The two
// look-ups also draw identical click times from clicks(). reportRatios turns the collected times
// into the two ratios and is handed to runQtBenchmarks by main.
constexpr int channels = 20;
constexpr size_t samples = 1'000'000;
constexpr int width = 1200;
constexpr int height = 2000;

// One sample every 4 s from 2024-01-01, with a pause of a day every 200,000 samples.
struct Samples {
    // One time axis for all channels, in Julian days and strictly rising. Both std::lower_bound
    // and the sorted flag given to QCustomPlot depend on that order.
    std::vector<double> days;
    std::vector<std::vector<double>> values;
    Samples() : values(channels) {
        days.resize(samples);
        double day = 2460310.5;
        for (size_t i = 0; i < samples; ++i) {
            days[i] = day;
            // The step is added after the sample is stored, so the pause falls between samples
            // 199,999 and 200,000, and so on. The one added after the last sample has no effect,
            // which leaves four pauses, five runs and a span of about 50.3 days.
            day += i % 200'000 == 199'999 ? 1.0 : 4.0 / 86400;
        }
        for (int c = 0; c < channels; ++c) {
            values[size_t(c)].resize(samples);
            // Channel c swings by 5 around 20 + c, with a ripple of up to 0.06 on top. The
            // extremes are 15 in channel 0 and just over 44 in channel 19, so every curve fits the
            // value range 0 to 50 that both drawings use.
            for (size_t i = 0; i < samples; ++i)
                values[size_t(c)][i] = 20 + c + 5 * std::sin(double(i) * 1e-4 * (c + 1)) + double(i % 7) * 0.01;
        }
    }
};

// Holds about 168 MB until the program ends: 21 arrays of a million doubles.
const Samples& data() {
    static const Samples s;
    return s;
}

HKChannel channel(int c) {
    HKChannel h;
    // BM_ClickLookUp asks the cache for "CH0", so this pattern and that literal must agree.
    h.key = "CH" + std::to_string(c);
    h.description = "Channel " + std::to_string(c);
    h.unit = PacketDecoder::PacketItemUnit::volt;
    return h;
}

void BM_TrendPlotBuildAndDraw(benchmark::State& state) {
    const auto& d = data();
    PreferenceManager preferences(std::make_shared<MemorySettingsStore>());
    QWidget host;
    host.resize(width, height);
    for (auto _ : state) {
        HKTrendsPlotData plotData;
        // Sized before the parallel loop so that each task assigns only its own element and no
        // lock is needed.
        plotData.plotData.resize(channels);
        tbb::parallel_for(0, channels, [&](int c) {
            plotData.plotData[size_t(c)] =
                HKTrendsPlotData::PlotData::make(c, d.days, d.values[size_t(c)], {}, nullptr, channel(c), std::nullopt,
                                                 DataPlot::PlotTheme::black, {0, 50}, false);
        });
        // Runs once parallel_for has returned, when every channel's element is filled.
        plotData.finishPlotData();
        HKTrendsPlot plot(&preferences);
        plot.setPlotView(&host);
        plot.configure(plotData);
        plot.setRange({});
        // toPixmap makes each panel draw itself in full although the host window is never shown
        // here; the baseline renders in the same way.
        for (QCustomPlot* panel : plot.plotViews())
            benchmark::DoNotOptimize(panel->toPixmap(panel->width(), panel->height()));
    }
    // The counter is multiplied by the iterations and divided by the time: three passes count as
    // 60 million points.
    state.counters["points"] =
        benchmark::Counter(double(channels * samples), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_QCustomPlotDraw(benchmark::State& state) {
    const auto& d = data();
    QWidget host;
    host.resize(width, height);
    for (auto _ : state) {
        std::vector<QCustomPlot*> panels;
        const int panelHeight = height / channels;
        for (int c = 0; c < channels; ++c) {
            auto* panel = new QCustomPlot(&host);
            // Stacks the panels from the bottom up, 100 pixels each: channel 0 starts at y = 1,900
            // and channel 19 at y = 0.
            panel->setGeometry(0, height - (c + 1) * panelHeight, width, panelHeight);
            QVector<double> keys(d.days.begin(), d.days.end());
            QVector<double> values(d.values[size_t(c)].begin(), d.values[size_t(c)].end());
            auto* graph = panel->addGraph();
            // The last argument promises keys in ascending order, which saves QCustomPlot a sort.
            graph->setData(keys, values, true);
            graph->setPen(QPen(Qt::blue, 1.5));
            panel->xAxis->setRange(d.days.front(), d.days.back());
            panel->yAxis->setRange(0, 50);
            panels.push_back(panel);
        }
        for (QCustomPlot* panel : panels)
            benchmark::DoNotOptimize(panel->toPixmap(panel->width(), panel->height()));
        // Without this the host would gather another 20 panels, each with a million points, in
        // every pass. The clean-up is part of the timed work.
        for (QCustomPlot* panel : panels)
            delete panel;
    }
    state.counters["points"] =
        benchmark::Counter(double(channels * samples), benchmark::Counter::kIsIterationInvariantRate);
}

std::vector<double> clicks() {
    const auto& d = data();
    // The fixed seed gives both look-ups the same 4,096 times. They are spread evenly over the
    // whole span, so roughly 8 in 100 fall into a pause.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> at(d.days.front(), d.days.back());
    std::vector<double> times(4096);
    for (auto& t : times)
        t = at(random);
    return times;
}

void BM_ClickLookUp(benchmark::State& state) {
    const auto& d = data();
    HkCache cache;
    std::vector<HkValue> values(samples);
    for (size_t i = 0; i < samples; ++i) {
        values[i].generationJD = d.days[i];
        values[i].value = d.values[0][i];
    }
    cache.add(std::move(values), channel(0));
    const auto times = clicks();
    size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.value("CH0", times[k++ % times.size()], 0.01));
}

void BM_LowerBoundLookUp(benchmark::State& state) {
    const auto& d = data();
    const auto times = clicks();
    size_t k = 0;
    for (auto _ : state) {
        const double t = times[k++ % times.size()];
        const auto after = std::lower_bound(d.days.begin(), d.days.end(), t);
        size_t best = size_t(after - d.days.begin());
        // lower_bound gives the first sample not before t, so the nearest is that one or its
        // predecessor. With samples at 0 s and 4 s, a click at 1 s steps back (1 <= 3) and one at
        // 3 s does not (3 > 1); a tie goes to the earlier sample. The tests against begin and end
        // come first so that neither neighbour is read outside the array.
        if (after != d.days.begin() && (after == d.days.end() || t - *(after - 1) <= *after - t)) --best;
        benchmark::DoNotOptimize(best);
    }
}

// Wall-clock time, because the channels are built on several threads and the main thread's CPU
// time would miss part of that work.
BENCHMARK(BM_TrendPlotBuildAndDraw)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_QCustomPlotDraw)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ClickLookUp)->UseRealTime();
BENCHMARK(BM_LowerBoundLookUp)->UseRealTime();

// A ratio is left out if either of its benchmarks did not run.
void reportRatios(const Bench::BenchReporter& reporter) {
    const auto ours = reporter.seconds("BM_TrendPlotBuildAndDraw");
    const auto baseline = reporter.seconds("BM_QCustomPlotDraw");
    if (ours && baseline)
        std::printf("build and draw: %.0f ms, QCustomPlot %.0f ms, ratio %.2f (goal at most 1.5)\n", *ours * 1e3,
                    *baseline * 1e3, *ours / *baseline);
    const auto lookUp = reporter.seconds("BM_ClickLookUp");
    const auto lowerBound = reporter.seconds("BM_LowerBoundLookUp");
    if (lookUp && lowerBound)
        std::printf("click look-up: %.0f ns, std::lower_bound %.0f ns, ratio %.2f (goal at most 2)\n", *lookUp * 1e9,
                    *lowerBound * 1e9, *lookUp / *lowerBound);
}

} // namespace

int main(int argc, char** argv) {
    return Bench::runQtBenchmarks<QApplication>(argc, argv, reportRatios);
}
