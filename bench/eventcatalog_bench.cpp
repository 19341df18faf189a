// The Event Catalog table's rows of 100,000 processed events with three
// distance observables each, over the SPICE test sky (one clock conversion
// and three distances per event), beside the same SPICE calls in a plain
// loop; and the window's model building the same rows off the GUI thread
// while a 1 ms timer on the GUI thread records the longest gap between its
// ticks (the GUI thread must never be blocked for more than 50 ms).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#define CORVALE_TEST_DATA CORVALE_SOURCE_DIR "/tests/data"
#include "BenchReporter.hpp"
#include "../tests/app/catalog/CatalogFixtures.hpp"
#include "app/catalog/CatalogRows.hpp"
#include "app/project/Project.hpp"
#include "app/ui/catalog/CatalogViewModel.hpp"
#include "spice/TimeConversions.hpp"

namespace {

using namespace CatalogFixtures;

constexpr size_t eventCount = 100000;

struct Fixture {
    Spice::SpiceSetup setup = loadedSetup();
    std::shared_ptr<Instruments::Spectrometer> spectrometer = CatalogFixtures::spectrometer(
        2e12f, 2e12f, 2e12f,
        std::vector{distance("dE", 60330, "RS", "%.1f"), distance("dS", 1.496e8, "AU", "%.3f", Spice::SpiceObject::sun),
                    distance("dM", 1000, "Mm", "%8.3e", Spice::SpiceObject::sun)});
    std::vector<Events::ProcessedEvent> events;
    std::shared_ptr<PacketHandler::CatalogData> catalog;
    Fixture() {
        events.reserve(eventCount);
        for (size_t i = 0; i < eventCount; ++i)
            events.push_back(event(int64_t(i), double(i) * 2.0,
                                   qiMaximum(int64_t(i % 500)) + qtMaximum(int64_t(i % 300)) + qvMaximum(int64_t(i % 200)) +
                                       Parameters{{P::category, integer(int64_t(i % 12))}, {P::peakCount, integer(2)}}));
        catalog = CatalogFixtures::catalog(events);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_CatalogRows(benchmark::State& state) {
    auto& f = fixture();
    const auto conversions = Corvale::ChargeConversions::from(f.spectrometer.get());
    const auto geometry = Corvale::CatalogGeometry::make(f.spectrometer.get(), f.setup);
    for (auto _ : state) {
        auto rows = Corvale::CatalogRows::make(f.catalog, f.catalog->events(), conversions, geometry);
        benchmark::DoNotOptimize(rows.rows.data());
    }
    state.counters["events/s"] = benchmark::Counter(double(eventCount), benchmark::Counter::kIsIterationInvariantRate);
}

// The same SPICE calls, their results kept in a flat array.
void BM_PlainSpiceLoop(benchmark::State& state) {
    auto& f = fixture();
    const auto items = Corvale::CatalogGeometry::distanceItems(*f.spectrometer->orbitObservables.read());
    std::vector<double> values(eventCount * 3);
    for (auto _ : state) {
        for (size_t i = 0; i < eventCount; ++i) {
            const double et = Spice::sclk2et(f.events[i].instrumentTime(), 1, false, f.setup.spacecraft);
            for (size_t k = 0; k < 3; ++k) values[i * 3 + k] = *items[k].value(et);
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["events/s"] = benchmark::Counter(double(eventCount), benchmark::Counter::kIsIterationInvariantRate);
}

// The window's model from loadCatalogs() until its rows are applied, with
// the longest time the GUI thread went without a timer tick.
void BM_CatalogViewModelRows(benchmark::State& state) {
    auto& f = fixture();
    auto project = std::make_shared<Corvale::Project>();
    project->spectrometer.write(f.spectrometer);
    project->catalogs.write({f.catalog});
    project->spiceSetup->send(f.setup);
    double worstGap = 0;
    for (auto _ : state) {
        Corvale::CatalogViewModel model(project);
        QElapsedTimer clock;
        double last = 0, gap = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const double now = double(clock.nsecsElapsed()) / 1e6;
            gap = std::max(gap, now - last);
            last = now;
        });
        tick.start();
        clock.start();
        model.loadCatalogs();
        gap = std::max(gap, double(clock.nsecsElapsed()) / 1e6); // the synchronous part
        last = double(clock.nsecsElapsed()) / 1e6;
        while (model.isLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        gap = std::max(gap, double(clock.nsecsElapsed()) / 1e6 - last);
        if (model.rows().size() != eventCount) state.SkipWithError("rows missing");
        worstGap = std::max(worstGap, gap);
    }
    state.counters["maxGuiGapMs"] = worstGap;
    state.counters["events/s"] = benchmark::Counter(double(eventCount), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_PlainSpiceLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_CatalogRows)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_CatalogViewModelRows)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto plain = reporter.seconds("BM_PlainSpiceLoop");
    const auto rows = reporter.seconds("BM_CatalogRows");
    const auto model = reporter.seconds("BM_CatalogViewModelRows");
    if (plain && rows) std::printf("rows / plain SPICE loop: %.3f (goal at most 1.2)\n", *rows / *plain);
    if (plain && model) std::printf("window model / plain SPICE loop: %.3f\n", *model / *plain);
    std::printf("longest GUI-thread gap while rows were built: %.1f ms (goal at most 50)\n",
                reporter.counter("BM_CatalogViewModelRows", "maxGuiGapMs"));
    fixture().setup.unload();
    benchmark::Shutdown();
    return 0;
}
