// The accelerator's edge-filter run on a charge-detector waveform of 10⁶
// samples beside the bare multi-scale edge detection it is built on (the run
// adds the signal-to-noise pass, the segment statistics, the level fits and
// the noise estimate), and the charge evaluation of 8 auxiliary channels ×
// 10,000 events through a DN conversion table beside the same evaluation
// through a conversion factor.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "BenchReporter.hpp"
#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "DovArerevid/accelerator/Accelerator.hpp"
#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "DovArerevid/accelerator/AuxiliaryEvaluationBatch.hpp"
#include "NumericalMethods/signal/CunningEdge.hpp"
#include "Support/core/values/UUID.hpp"
#include "Waveforms/ConversionTable.hpp"

namespace {

using DovArerevid::Accelerator;
using DovArerevid::Auxiliary;
using Instruments::AuxiliaryChannel;

// With qdStep the record spans 1,000,000 × 1e-8 s = 10 ms, so the steps at samples 300,000 and
// 700,000 fall at 3 ms and 7 ms.
constexpr size_t qdSamples = 1'000'000;
constexpr double qdStep = 1e-8;

// A falling and a rising step with noise, as a projectile passes the detector.
std::vector<float> qdSignal() {
    // The fixed seed gives the same noise in each process, so timings of different runs belong to
    // the same signal.
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0, 0.05f);
    std::vector<float> samples(qdSamples);
    // The level is -1 from sample 300,000 up to but not including 700,000 and 0 elsewhere. With a
    // noise deviation of 0.05 the step is 20 times the noise.
    for (size_t i = 0; i < qdSamples; ++i)
        samples[i] = (i >= 300'000 && i < 700'000 ? -1.0f : 0.0f) + noise(random);
    return samples;
}

// Built at the first call and handed out by reference afterwards, so both edge benchmarks work on
// the very same samples.
const std::vector<float>& signal() {
    static const auto samples = qdSignal();
    return samples;
}

void BM_EdgeFilterRun(benchmark::State& state) {
    // The record is made before the loop and reused by each iteration, which leaves its
    // construction out of the timing.
    auto record = Accelerator::make(Waveforms::Waveform::make(signal(), std::nullopt, {0}, {qdStep}, Support::UUID(),
                                                              0, "QD", Waveforms::RawDataSource::waveform,
                                                              Waveforms::RawDataConversionMethod::factor, 1, ""));
    for (auto _ : state) {
        record->setProgress(Support::Progress::make(-1));
        // The widths are given in seconds here: 2e-7 / 1e-8 = 20 and 1e-6 / 1e-8 = 100 samples,
        // the pair BM_BareCunningEdge passes directly. Change both together, and the closing 5 as
        // well, or the ratio compares different work.
        record->applyEdgeFilter(CustomUnits::meters(0.2), {2e-7f, 1e-6f}, 5);
        benchmark::DoNotOptimize(record->featureCharge());
    }
    // One falling and one rising step make two edges. Any other count marks the run as an error,
    // which BenchReporter does not keep, so a filter that missed the feature cannot enter the
    // ratio.
    if (record->featureEdgeIndex().size() != 2) state.SkipWithError("the run did not find the feature");
}

void BM_BareCunningEdge(benchmark::State& state) {
    for (auto _ : state) {
        // The filter is constructed inside the loop, so its setup counts towards the baseline.
        NumericalMethods::CunningEdge filter;
        auto detection = filter.detectEdges(signal(), {20, 100}, {0.1f, 0.2f}, std::nullopt, std::nullopt, 5);
        benchmark::DoNotOptimize(detection);
    }
}

// ---- auxiliary channels ----

constexpr size_t events = 10'000;
constexpr size_t channels = 8;
// At 1e-8 s per sample a channel lasts 2 µs, and the rise at index 100 lies at 1 µs.
constexpr size_t channelSamples = 200;

// Provides the conversion table for the table method for as long as the object lives: the
// constructor points ConversionTable at a fresh directory and saves the table there, the
// destructor deletes the directory.
struct TablesDirectory {
    TablesDirectory() : path(std::filesystem::temp_directory_path() / ("accelerator-bench-" + Support::UUID().uuidString())) {
        std::filesystem::create_directories(path);
        Waveforms::ConversionTable::setTablesDirectory(path);
        std::vector<float> volts(256);
        // Slightly curved, so that no single factor could replace the table: 20 DN gives 0.2 +
        // 0.004 = 0.204 and 120 DN gives 1.2 + 0.144 = 1.344.
        for (int i = 0; i < 256; ++i) volts[size_t(i)] = 0.01f * float(i) + 1e-5f * float(i * i);
        Waveforms::ConversionTable("BenchTable", "bench", 1, {volts}, {0}).save();
    }
    ~TablesDirectory() {
        // With an error code remove_all reports a file system failure without throwing, which a
        // destructor must not do.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// Events of 8 channels: a baseline of 20 DN, a rise to 120 DN at 1 µs.
std::vector<std::shared_ptr<Auxiliary>> auxiliaryEvents(bool table) {
    std::vector<std::shared_ptr<Auxiliary>> records;
    records.reserve(events);
    std::vector<uint16_t> dn(channelSamples);
    std::vector<float> raw(channelSamples);
    for (size_t i = 0; i < channelSamples; ++i) {
        // The small remainders vary the levels a little: 20 to 22 DN before the rise, 120 to 124
        // DN after it. The factor method gets the same numbers as floats.
        dn[i] = uint16_t(i < 100 ? 20 + (i % 3) : 120 + (i % 5));
        raw[i] = float(dn[i]);
    }
    for (size_t e = 0; e < events; ++e) {
        std::vector<std::shared_ptr<Waveforms::Waveform>> list;
        for (size_t c = 0; c < channels; ++c) {
            // Both branches describe the same shape on the same time axis. They differ in the
            // sample type and in how it becomes a voltage: by the table named "BenchTable", which
            // must match the name saved by TablesDirectory, or by a factor.
            if (table)
                list.push_back(Waveforms::Waveform::make({}, dn, {0}, {1e-8}, Support::UUID(), int64_t(c), "",
                                                         Waveforms::RawDataSource::dnSignal,
                                                         Waveforms::RawDataConversionMethod::table, 1, "BenchTable"));
            else
                list.push_back(Waveforms::Waveform::make(raw, std::nullopt, {0}, {1e-8}, Support::UUID(), int64_t(c),
                                                         "", Waveforms::RawDataSource::waveform,
                                                         Waveforms::RawDataConversionMethod::factor, 100, ""));
        }
        records.push_back(Auxiliary::make(std::move(list)));
    }
    return records;
}

void evaluate(benchmark::State& state, bool table) {
    // Declared before the records so that the table exists when they are made and is removed after
    // they are gone.
    const TablesDirectory tables;
    const auto records = auxiliaryEvents(table);
    DovArerevid::AuxiliaryFeatureFlags flags;
    flags.hasImpactChargeFeature = true;
    for (auto _ : state) {
        // One batch run over every event, as the event records evaluate a project.
        const DovArerevid::AuxiliaryEvaluationBatch batch;
        for (const auto& record : records)
            for (size_t c = 0; c < channels; ++c) {
                // Channel numbers start at 1, while the loop and the waveforms' own numbers start
                // at 0.
                const auto channel = Instruments::auxiliaryChannel(int64_t(c) + 1);
                // Time 1.8e-6 s is sample 180, where the signal is 120 + 180 % 5 = 120, so the
                // maximum set here agrees with the data.
                record->setMaximum({1.8e-6, 120}, channel, flags);
                benchmark::DoNotOptimize(record->evaluateFeatures(channel, flags, 1.5e-6));
            }
    }
    // The total over all iterations, 80,000 channels each, which kIsRate divides by the run's
    // time.
    state.counters["channels/s"] =
        benchmark::Counter(double(events * channels) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_AuxiliaryTableMethod(benchmark::State& state) { evaluate(state, true); }
void BM_AuxiliaryFactorMethod(benchmark::State& state) { evaluate(state, false); }

} // namespace

BENCHMARK(BM_EdgeFilterRun)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareCunningEdge)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// Three fixed iterations bound the run time. The count is appended to the benchmark's name, which
// is why main looks results up by prefix.
BENCHMARK(BM_AuxiliaryTableMethod)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AuxiliaryFactorMethod)->Unit(benchmark::kMillisecond)->Iterations(3);

// The last argument 0 of setenv leaves a log level already set in the environment untouched.
int main(int argc, char** argv) {
    // The fits log their outcome at info level; keep the timing free of it.
    setenv("CORVALE_LOG_LEVEL", "warn", 0);
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto run = reporter.seconds("BM_EdgeFilterRun");
    const auto bare = reporter.seconds("BM_BareCunningEdge");
    // Either time is missing when a command-line filter left its benchmark out or its runs failed;
    // then no ratio is printed.
    if (run && bare)
        std::printf("Edge-filter run / bare CunningEdge on 10^6 samples: %.3f (target <= 1.1)\n", *run / *bare);
    const auto table = reporter.seconds("BM_AuxiliaryTableMethod");
    const auto factor = reporter.seconds("BM_AuxiliaryFactorMethod");
    if (table && factor)
        std::printf("8 channels x 10,000 events, table method / factor method: %.2f (target <= 2)\n",
                    *table / *factor);
    benchmark::Shutdown();
    return 0;
}
