// Reading the decoded housekeeping channel settings of 300 channels, 1,000
// times, beside reading the same settings' stored bytes from the store as
// often: the decoded form is kept until its key is written, so a read costs
// about what fetching the stored dictionary costs. Goal: at most 1.2 times
// the stored read.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchReporter.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"

namespace {

using namespace Corvale;

// One shared Settings object writes default configurations for the channels through a
// PreferenceManager backed by an in-memory store. One benchmark then takes the raw value straight
// from that store, while the other asks the manager for the configurations. main divides the
// decoded time by the stored time, so a lower ratio is better.
constexpr int channels = 300;
constexpr int reads = 1000;

struct Settings {
    // Declared before the manager, whose initializer uses it; members are initialized in
    // declaration order.
    std::shared_ptr<MemorySettingsStore> store = std::make_shared<MemorySettingsStore>();
    PreferenceManager manager{store, Support::Date(0)};
    Settings() {
        HKChannelConfigs configs;
        for (int i = 0; i < channels; ++i) {
            const std::string key = "HK_CHANNEL_" + std::to_string(i);
            configs.emplace(key, HKChannelConfig::makeDefault(key, "Channel " + std::to_string(i)));
        }
        // All channels are written in one call, before either benchmark reads, so no write falls
        // between the timed reads.
        manager.setHKChannelConfigs(Shardmill::InstrumentType::ruma, configs);
    }
};

Settings& settings() {
    static Settings s;
    return s;
}

void BM_StoredBytes(benchmark::State& state) {
    auto& s = settings();
    for (auto _ : state) {
        for (int i = 0; i < reads; ++i) {
            auto stored = s.store->value(Preferences::rumaHkChannelRawConfigs.key);
            // Keeps the compiler from dropping a read whose result is otherwise unused.
            benchmark::DoNotOptimize(stored);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * reads);
}

void BM_DecodedConfigs(benchmark::State& state) {
    auto& s = settings();
    // This read ahead of the loop keeps the first decoding out of the timing and stops the
    // benchmark if channels are missing.
    if (s.manager.hkChannelConfigs(Shardmill::InstrumentType::ruma).size() != size_t(channels))
        state.SkipWithError("the settings did not decode");
    for (auto _ : state) {
        for (int i = 0; i < reads; ++i) {
            auto configs = s.manager.hkChannelConfigs(Shardmill::InstrumentType::ruma);
            benchmark::DoNotOptimize(configs);
        }
    }
    // An item is one read of the whole set, not one channel.
    state.SetItemsProcessed(int64_t(state.iterations()) * reads);
}

BENCHMARK(BM_StoredBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_DecodedConfigs)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto stored = reporter.seconds("BM_StoredBytes");
    const auto decoded = reporter.seconds("BM_DecodedConfigs");
    // Both results must exist and the divisor be positive; 6 ms decoded against 5 ms stored gives
    // 1.20.
    if (stored && decoded && *stored > 0)
        std::printf("Reading the decoded settings of %d channels takes %.2f times reading their stored bytes "
                    "(%.2f vs %.2f ms for %d reads; goal 1.20)\n",
                    channels, *decoded / *stored, *decoded * 1e3, *stored * 1e3, reads);
    benchmark::Shutdown();
    return 0;
}
