// What the menus pay to ask which viewers a project has data for: the six
// viewers' availability on a project of 1,000,000 packets (status, hardware,
// software, event-message and event-log packets: no catalog packet, so a scan
// reads every packet), asked again after the first answer, beside one scan
// of the packet kinds. Goal: the six answers cost at most 0.001 of the scan.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchReporter.hpp"
#include "ProjectFixtures.hpp"
#include "app/intents/ViewerAvailability.hpp"
#include "app/project/PacketKinds.hpp"
#include "app/project/Project.hpp"

namespace {

constexpr size_t packetCount = 1'000'000;

Corvale::Project& project() {
    static Corvale::Project* made = [] {
        auto* project = new Corvale::Project();
        auto store = std::make_shared<PacketHandler::PacketData>(Shardmill::InstrumentType::tavo);
        store->setPackets(Bench::tavoPackets(packetCount));
        project->packetData.write(std::move(store));
        return project;
    }();
    return *made;
}

// The baseline: one pass over the packets for their kinds.
void BM_ScanPacketKinds(benchmark::State& state) {
    const auto store = project().packetData.read();
    for (auto _ : state) {
        auto kinds = Corvale::PacketKinds::scan(store->packets());
        benchmark::DoNotOptimize(kinds);
    }
    state.counters["packets"] = double(store->numberOfPackets());
}

// The six viewers, as a menu rebuild asks them, after the first answer.
void BM_SixViewersAvailable(benchmark::State& state) {
    auto& shown = project();
    Corvale::DataViewers::isAvailable(Corvale::DataViewer::catalog, shown);
    for (auto _ : state) {
        int available = 0;
        for (const auto& row : Corvale::IntentEnumeration::rows<Corvale::DataViewer>())
            available += Corvale::DataViewers::isAvailable(row.value, shown);
        benchmark::DoNotOptimize(available);
    }
}

BENCHMARK(BM_ScanPacketKinds)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SixViewersAvailable)
    ->Unit(benchmark::kNanosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void reportRatio(const Bench::BenchReporter& reporter) {
    const auto scan = reporter.seconds("BM_ScanPacketKinds"), six = reporter.seconds("BM_SixViewersAvailable");
    if (!scan || !six || *scan <= 0) return;
    const double ratio = *six / *scan;
    std::printf("six viewers' availability %.0f ns, one scan of %zu packets %.2f ms: ratio %.2e (goal <= 1e-3): %s\n",
                *six * 1e9, packetCount, *scan * 1e3, ratio, ratio <= 1e-3 ? "met" : "not met");
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reportRatio(reporter);
    benchmark::Shutdown();
    return 0;
}
