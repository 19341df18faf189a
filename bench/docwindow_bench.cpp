// The document window's packet list on a large project: a filter change
// followed by a sort by generation time, against std::stable_sort of the
// same keys in the same order (the goal: at most 1.5 times as long), each
// part alone, and a burst of 1,000 selectNextPacket() calls, which must
// deliver one selection.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "PacketWindowFixture.hpp"
#include "QtBenchMain.hpp"
#include "app/ui/document/AnalyzerViewModel.hpp"

namespace {

using Corvale::AnalyzerViewModel;
using Corvale::PacketFilter;
using Corvale::PacketSortOrder;

constexpr size_t rowCount = 1'000'000;

// A Tavo project of housekeeping, log and memory packets in receiving order
// whose generation times are shuffled.
std::vector<Shardmill::PacketPointer> shuffledPackets() {
    using T = Shardmill::TavoPacketType;
    // Row i takes type i % 5, so each type gets 200,000 rows, evenly interleaved.
    const T types[] = {T::status, T::hw, T::sw, T::evtlog, T::dump};
    std::mt19937 random(7);
    // A million draws from about 400 million values give some 1,250 pairs with equal times, so the
    // sort does meet ties.
    std::uniform_int_distribution<uint32_t> seconds(0, 400'000'000);
    std::vector<Shardmill::PacketPointer> packets;
    packets.reserve(rowCount);
    const std::vector<uint8_t> payload(24, 0x5A);
    // The two narrow arguments repeat, uint16_t(i) after 65,536 rows and the masked one after
    // 16,384, while the last argument is unique to its row.
    for (size_t i = 0; i < rowCount; ++i)
        packets.push_back(Bench::tavoRecord(types[i % std::size(types)], payload, seconds(random), uint16_t(i),
                                            uint16_t(i & 0x3FFF), int64_t(i)));
    return packets;
}

struct LargeProject : Bench::PacketWindowProject {
    // The generation times in receiving order.
    std::vector<double> keys;

    // The base class builds the model first. The keys are then read back from it, so the baseline
    // sorts the very values the model reports.
    LargeProject() : PacketWindowProject(shuffledPackets()) {
        keys.reserve(rowCount);
        for (size_t i = 0; i < model->packetCount(); ++i)
            keys.push_back(model->packet(i).packetGenerationTime);
    }
};

// All benchmarks share this one model, so each starts with the filter and sort order the previous
// one left.
LargeProject& large() {
    static LargeProject project;
    return project;
}

// Waits for the debounced selection.
void settle(AnalyzerViewModel& model, int& selections) {
    QElapsedTimer clock;
    clock.start();
    // Only a selection arriving after this point ends the wait. Without one the loop gives up
    // after five seconds and returns normally, so callers have to check the count themselves.
    const int before = selections;
    while (selections == before && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    (void)model;
}

void BM_FilterAndSortByGenerationTime(benchmark::State& state) {
    auto& project = large();
    auto& model = *project.model;
    bool status = false;
    for (auto _ : state) {
        // Returning to all rows in receiving order is untimed and gives each timed part the same
        // starting point.
        state.PauseTiming();
        model.setPacketFilter(PacketFilter::all());
        model.sortPackets(PacketSortOrder::receiving);
        status = !status;
        state.ResumeTiming();
        model.setPacketFilter(status ? PacketFilter::status() : PacketFilter::reporting());
        model.sortPackets(PacketSortOrder::generationTime);
        benchmark::DoNotOptimize(model.filteredPacketCount());
    }
    state.counters["rows"] = double(model.packetCount());
}
// An even number of iterations gives both filters an equal share of the mean.
BENCHMARK(BM_FilterAndSortByGenerationTime)->Unit(benchmark::kMillisecond)->Iterations(10);

// The two parts alone.
void BM_FilterChange(benchmark::State& state) {
    auto& model = *large().model;
    bool status = false;
    for (auto _ : state) {
        // Alternating makes every call after the first a real change of filter.
        status = !status;
        model.setPacketFilter(status ? PacketFilter::status() : PacketFilter::reporting());
        benchmark::DoNotOptimize(model.filteredPacketCount());
    }
}
BENCHMARK(BM_FilterChange)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SortByGenerationTime(benchmark::State& state) {
    auto& model = *large().model;
    for (auto _ : state) {
        // Without this untimed reset, later iterations would sort rows that are already in order.
        state.PauseTiming();
        model.sortPackets(PacketSortOrder::receiving);
        state.ResumeTiming();
        model.sortPackets(PacketSortOrder::generationTime);
        benchmark::DoNotOptimize(model.filteredPacketCount());
    }
}
BENCHMARK(BM_SortByGenerationTime)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StableSortOfTheKeys(benchmark::State& state) {
    const auto& keys = large().keys;
    std::vector<double> sorted;
    for (auto _ : state) {
        state.PauseTiming();
        // Sorting works in place, so each iteration needs a fresh unsorted copy, made outside the
        // timing.
        sorted = keys;
        state.ResumeTiming();
        std::stable_sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
    state.counters["rows"] = double(keys.size());
}
BENCHMARK(BM_StableSortOfTheKeys)->Unit(benchmark::kMillisecond)->Iterations(10);

// 1,000 calls within the debounce interval select one row, the one after
// the row selected when the burst began.
void BM_SelectNextBurst(benchmark::State& state) {
    auto& model = *large().model;
    int selections = 0;
    auto connection = QObject::connect(&model, &AnalyzerViewModel::selectionChanged, [&] { ++selections; });
    model.setPacketFilter(PacketFilter::all());
    // Lets a selection caused by the filter change arrive now, so that it is not counted in the
    // first burst.
    settle(model, selections);
    int delivered = 0;
    bool nextRow = true;
    for (auto _ : state) {
        // Dereferenced unchecked, so a row has to be selected by now.
        const auto before = *model.selectedPosition();
        const int start = selections;
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(model.selectNextPacket());
        // Only the 1,000 calls are timed, not the delivery.
        state.PauseTiming();
        settle(model, selections);
        // Anything that arrives later than the first delivery would be a second one.
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 2 * AnalyzerViewModel::debounceMilliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Holds the last burst's count alone, whereas nextRow stays false once any burst misses.
        delivered = selections - start;
        // Starting from row 41 the burst has to end on 42, not on 1041.
        nextRow = nextRow && model.selectedPosition() == before + 1;
        state.ResumeTiming();
    }
    // The lambda refers to a local counter while the model outlives this function, so the
    // connection has to end here.
    QObject::disconnect(connection);
    state.counters["selections"] = delivered;
    state.counters["nextRow"] = nextRow ? 1 : 0;
}
BENCHMARK(BM_SelectNextBurst)->Unit(benchmark::kMicrosecond)->Iterations(5);

void reportRatio(const Bench::BenchReporter& reporter) {
    const auto ours = reporter.seconds("BM_FilterAndSortByGenerationTime");
    const auto baseline = reporter.seconds("BM_StableSortOfTheKeys");
    if (ours && baseline && *baseline > 0) {
        // The unrounded ratio is compared: 1.504 prints as 1.50 yet counts as not met.
        const double ratio = *ours / *baseline;
        std::printf("filter change and sort of %zu rows: %.1f ms, std::stable_sort of the keys: %.1f ms, ratio %.2f "
                    "(goal <= 1.5: %s)\n",
                    rowCount, *ours * 1e3, *baseline * 1e3, ratio, ratio <= 1.5 ? "met" : "NOT met");
    }
    const double selections = reporter.counter("BM_SelectNextBurst", "selections");
    // A count of 0, where nothing was delivered in time, misses the goal just as 2 does.
    std::printf("1000 selectNextPacket() calls within the debounce delivered %.0f selection(s) (goal 1: %s)\n",
                selections, selections == 1 ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv) {
    // The waits above need Qt's event processing but no window, so QCoreApplication is enough.
    return Bench::runQtBenchmarks<QCoreApplication>(argc, argv, reportRatio);
}
