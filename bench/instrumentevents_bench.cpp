// The Instrument Events window's two costs: the rows of 100,000 event-message
// packets decoded on all cores beside the same work on one core (goal: at
// least 0.7 × cores as fast), and one keystroke of the search over 100,000
// rows beside a plain substring loop over the same texts (goal: at most
// 1.5 × its time).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BenchReporter.hpp"
#include "Extraction/InstrumentEventsFixtures.hpp"
#include "app/events/InstrumentEventsExtraction.hpp"
#include "app/events/InstrumentEventsTable.hpp"

namespace {

constexpr size_t packetCount = 100000;

// Built once, on the first call, and shared by reference from then on, so decoding and search work
// from the same packets. Callers fetch it before their timed loop; otherwise the first one would
// time the building too.
const Corvale::InstrumentEventsExtraction::Definitions& definitions() {
    static const auto d = [] {
        std::vector<uint32_t> seconds;
        for (size_t i = 0; i < packetCount; ++i) seconds.push_back(uint32_t(1000 + i));
        // The first function cycles through 1, 2, 3. The second wraps at 50,000 to stay within
        // uint16_t, so packet 50,000 gets 0 again while its second, 51,000, is still new.
        return InstrumentEventsFixtures::definitions(InstrumentEventsFixtures::messages(
            seconds, [](size_t i) { return uint16_t(1 + i % 3); }, [](size_t i) { return uint16_t(i % 50000); }));
    }();
    return d;
}

// The two callers below pass 0 for all cores and 1 for a single one. The row count of the last
// pass becomes a counter, so the two runs can be checked for equal output.
void extract(benchmark::State& state, int concurrency) {
    const auto& d = definitions();
    size_t rows = 0;
    for (auto _ : state) {
        // The result is destroyed at the end of each pass, so freeing the rows is part of the
        // measured time.
        auto result = Corvale::InstrumentEventsExtraction::extractRows(d, {}, concurrency);
        rows = result.rows.size();
        benchmark::DoNotOptimize(result);
    }
    // The flag multiplies by the iterations and divides by the time, so the value given is that of
    // one iteration.
    state.counters["packets/s"] = benchmark::Counter(double(packetCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rows"] = double(rows);
}

void BM_InstrumentEventsAllCores(benchmark::State& state) { extract(state, 0); }
void BM_InstrumentEventsOneCore(benchmark::State& state) { extract(state, 1); }

const std::vector<Corvale::InstrumentEventsRow>& rows() {
    static const auto r = Corvale::InstrumentEventsExtraction::extractRows(definitions()).rows;
    return r;
}

// "EXEC_" typed: the keystroke that adds "C".
constexpr std::string_view search = "EXEC_C";

// Both loops take the text as typed, at run time, as a search field gives it.
std::string typed() {
    // Hides the text from the optimiser, which could otherwise specialise the plain loop for a
    // constant known at compile time.
    std::string text(search);
    benchmark::DoNotOptimize(text);
    return text;
}

void BM_SearchKeystroke(benchmark::State& state) {
    const auto& r = rows();
    const auto text = typed();
    for (auto _ : state) {
        auto shown = Corvale::InstrumentEventsTable::filteredRows(r, text, false);
        benchmark::DoNotOptimize(shown);
    }
    state.counters["rows/s"] = benchmark::Counter(double(r.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainSubstringLoop(benchmark::State& state) {
    const auto& r = rows();
    const auto text = typed();
    for (auto _ : state) {
        std::vector<uint32_t> shown;
        // Room for every row up front, so push_back never reallocates however many rows match.
        shown.reserve(r.size());
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i].type.find(text) != std::string::npos) shown.push_back(uint32_t(i));
        benchmark::DoNotOptimize(shown);
    }
    state.counters["rows/s"] = benchmark::Counter(double(r.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// Wall time is needed because the decoding may run on several threads, whose work the calling
// thread's CPU time would leave out. The function names are also the keys by which main looks up
// the times.
BENCHMARK(BM_InstrumentEventsAllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_InstrumentEventsOneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_PlainSubstringLoop)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto all = reporter.seconds("BM_InstrumentEventsAllCores");
    const auto one = reporter.seconds("BM_InstrumentEventsOneCore");
    // hardware_concurrency may return 0 when the count is unknown; taking 1 then keeps the goal
    // above zero. With 8 cores the goal is 5.60, and 800 ms on one core against 125 ms on all
    // gives 6.40.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (all && one)
        std::printf("instrument events of %zu packets: %.1f ms on %u cores, %.1f ms on one, speed-up %.2f "
                    "(goal at least %.2f = 0.7 x cores)\n",
                    packetCount, *all * 1e3, cores, *one * 1e3, *one / *all, 0.7 * cores);
    const auto keystroke = reporter.seconds("BM_SearchKeystroke");
    const auto plain = reporter.seconds("BM_PlainSubstringLoop");
    // Smaller is better here, since the keystroke is divided by its baseline; the speed-up above
    // divides the other way round.
    if (keystroke && plain)
        std::printf("search keystroke over %zu rows: %.0f us, plain substring loop %.0f us, ratio %.2f "
                    "(goal at most 1.5)\n",
                    rows().size(), *keystroke * 1e6, *plain * 1e6, *keystroke / *plain);
    benchmark::Shutdown();
    return 0;
}
