// Event decoding speed: Rice decompression of waveform samples and whole
// Rice-coded Tavo events (assembly, decoding and content), beside a plain
// copy of the same number of samples as the baseline, each repeated and
// interleaved with the others; the ratios compare the medians.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "BenchArguments.hpp"
#include "BenchReporter.hpp"
#include "Shardmill/waveform/Rice.hpp"
#include "Shardmill/event/TavoEvent.hpp"
#include "TelemetryWriter/RiceEncoder.hpp"
#include "TelemetryWriter/TavoEventWriter.hpp"

namespace {

// 1,048,576 samples make 128 whole records of 8192, so the last pulse in waveform() is not cut
// short.
constexpr size_t sampleCount = 1 << 20;

// A waveform like a time-of-flight record: a noisy baseline with a few pulses.
const std::vector<uint32_t>& waveform() {
    // Built on the first call and then kept. The benchmarks fetch their input before the timed
    // loop, so making it is not measured, and the fixed seed repeats the same samples with the
    // same standard library.
    static const std::vector<uint32_t> samples = [] {
        std::mt19937 random(3);
        std::normal_distribution<double> noise(0, 2.0);
        std::vector<uint32_t> s(sampleCount);
        for (size_t i = 0; i < sampleCount; ++i) {
            double v = 500 + noise(random);
            // The position within a record of 8192 samples. Past 1000 a pulse of height 300 decays
            // over 150 samples: at 1150 it still adds 300 / e, about 110, to the baseline of 500.
            const double t = double(i % 8192);
            if (t > 1000) v += 300 * std::exp(-(t - 1000) / 150);
            // The bounds keep a sample within 10 bits and must come before the cast, since turning
            // a negative double into an unsigned integer is undefined. The cast drops the
            // fraction: 500.9 becomes 500.
            s[i] = uint32_t(std::clamp(v, 0.0, 1023.0));
        }
        return s;
    }();
    return samples;
}

const std::vector<uint32_t>& coded() {
    // The numbers 4, 10 and 64 must match those given to Shardmill::Rice in BM_RiceDecode, because
    // the decoder is told them separately from the words.
    static const std::vector<uint32_t> words = TelemetryWriter::RiceEncoder(4, 10, 64).words(waveform());
    return words;
}

void reportRatio(const Bench::BenchReporter& reporter) {
    const double riceRate = reporter.counter("BM_RiceDecode", "samples/s");
    const double copyRate = reporter.counter("BM_PlainCopy", "samples/s");
    const double eventSampleRate = reporter.counter("BM_RiceCodedEvents", "samples/s");
    const double eventRate = reporter.counter("BM_RiceCodedEvents", "events/s");
    if (riceRate > 0 && copyRate > 0)
        std::printf("Rice decoding runs at %.4f of the plain copy rate (%.3g vs %.3g samples/s); "
                    "%.2f of the goal of 450 M samples/s on one core\n",
                    riceRate / copyRate, riceRate, copyRate, riceRate / 450e6);
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) std::printf("load average: %.2f, %.2f, %.2f\n", load[0], load[1], load[2]);
    if (eventSampleRate > 0 && copyRate > 0)
        std::printf("Rice-coded Tavo events: %.4g events/s, %.3g samples/s, %.4f of the plain copy rate\n", eventRate,
                    eventSampleRate, eventSampleRate / copyRate);
}

// Rice-coded Tavo events of the newest generation, as the instrument sends
// them: 16 time-of-flight blocks (8192 samples per gain) and 64 charge blocks.
struct RiceEvents {
    std::vector<std::vector<Shardmill::PacketPointer>> events;
    size_t samplesPerEvent = 0;
};

const RiceEvents& riceEvents() {
    static const RiceEvents set = [] {
        RiceEvents s;
        for (int n = 1; n <= 16; ++n) {
            TelemetryWriter::TavoEventSpec spec;
            spec.version = 9;
            spec.coding = TelemetryWriter::WaveformCoding::rice;
            // 4 + 12 makes the 16 time-of-flight blocks and 16 + 48 the 64 charge blocks. The
            // channels are made from this header, so it has to be set first.
            spec.header = TelemetryWriter::EventHeaderWriter::withBlocks(4, 12, 16, 48, n);
            spec.channels = TelemetryWriter::tavoTestChannels(spec.header, uint32_t(n));
            spec.fragmentWords = 1000;
            s.events.push_back(TelemetryWriter::tavoEventRecords(spec));
        }
        // Written out by hand, not read from the spec: 26,112 samples an event, or 417,792 for the
        // sixteen events of one iteration. If the blocks above change, this sum must change too,
        // or samples/s comes out wrong.
        s.samplesPerEvent = 3 * 8192 + 3 * 512;
        return s;
    }();
    return set;
}

void BM_PlainCopy(benchmark::State& state) {
    const auto& samples = waveform();
    std::vector<uint32_t> out(samples.size());
    for (auto _ : state) {
        std::memcpy(out.data(), samples.data(), samples.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the copied memory as read, so that the memcpy cannot be dropped
        // as a store nobody uses.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(samples.size()));
    state.counters["samples/s"] = benchmark::Counter(double(samples.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RiceDecode(benchmark::State& state) {
    const auto& words = coded();
    std::vector<uint32_t> out;
    out.reserve(sampleCount + 64);
    for (auto _ : state) {
        out.clear();
        Shardmill::Rice rice(words, 4, 10, 64);
        rice.decodeAll(out);
        benchmark::DoNotOptimize(out.data());
    }
    // Looks at the last iteration's output only, and accepts more samples than were coded but not
    // fewer.
    if (out.size() < sampleCount) state.SkipWithError("decoded too few samples");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sampleCount));
    state.counters["samples/s"] = benchmark::Counter(double(sampleCount), benchmark::Counter::kIsIterationInvariantRate);
    // Raw bits over coded bits, a raw sample counting as 10 bits: 10,485,760 raw bits held in
    // 163,840 words of 32 bits would give 2.
    state.counters["compression"] = double(sampleCount * 10) / double(words.size() * 32);
}

void BM_RiceCodedEvents(benchmark::State& state) {
    const auto& set = riceEvents();
    size_t events = 0;
    for (auto _ : state) {
        for (const auto& packets : set.events) {
            // The number given to an event starts at 1 and keeps rising across iterations, so it
            // does not repeat within one run of this function.
            Shardmill::TavoEvent event(packets, int64_t(++events));
            auto content = event.extractContent();
            benchmark::DoNotOptimize(content.get());
        }
    }
    const double perIteration = double(set.events.size());
    state.counters["events/s"] = benchmark::Counter(perIteration, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["samples/s"] =
        benchmark::Counter(perIteration * double(set.samplesPerEvent), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RiceDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RiceCodedEvents)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Five repetitions of each, interleaved, their medians compared (see
    // BenchArguments.hpp).
    Bench::BenchArguments arguments(argc, argv);
    benchmark::Initialize(&arguments.count, arguments.values.data());
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reportRatio(reporter);
    benchmark::Shutdown();
    return 0;
}
