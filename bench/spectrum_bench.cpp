// Spectrum speed. Coding: a project's spectra (each with 20 lines and a
// waveform of 8,192 stored amplitudes) written as the document's binary
// property list and read back, beside libplist writing the same tree (built
// once beforehand) and reading the same bytes; aim at most 2 times libplist.
// libplist's writer grows faster than linearly with the tree (15 s for the
// tree of 1,000 spectra), so it runs only up to `libplistLimit` spectra
// unless the program is given --libplist-limit=N. The property-list writer
// alone is timed from the same prebuilt tree, and the cost per spectrum at
// each size shows whether writing grows linearly.
// Guarded reads: 8 threads reading one spectrum property through its spin-
// locked box, and reading the properties of 10,000 spectra, beside the same
// reads of a double behind a std::mutex; aim not slower. Prints the ratios.

#include <benchmark/benchmark.h>

#include <plist/plist.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BenchReporter.hpp"
#include "LibplistTree.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "Support/documents/PropertyListSerialization.hpp"
#include "events/spectrum/Spectrum.hpp"

namespace {

using Bench::PlistTree;
using Bench::plistOf;

using Spectra = std::vector<std::shared_ptr<Events::Spectrum>>;

const std::vector<int64_t> sizes{1'000, 10'000};
int64_t libplistLimit = 1'000;
constexpr size_t samples = 8'192, linesPerSpectrum = 20;

struct MutexDouble {
    mutable std::mutex mutex;
    double value = 0;
    double read() const {
        std::lock_guard lock(mutex);
        return value;
    }
};

// The baseline of the reads over many spectra: an object of a spectrum's
// size with a double behind a std::mutex, allocated beside each spectrum
// so that both reads walk the heap alike.
struct MutexSpectrum {
    std::array<char, sizeof(Events::Spectrum) - sizeof(MutexDouble)> rest{};
    MutexDouble value;
};
std::vector<std::shared_ptr<MutexSpectrum>> mutexSpectra;

Spectra makeSpectra(size_t count) {
    Spectra spectra;
    spectra.reserve(count);
    std::vector<float> amplitudes(samples);
    for (size_t i = 0; i < samples; ++i)
        amplitudes[i] = float((i * 7919) % 1000) * 1e-3f;
    for (size_t n = 0; n < count; ++n) {
        auto spectrum = Events::Spectrum::make();
        spectrum->setNr(int64_t(n));
        spectrum->setPacketIDs({Support::UUID(), Support::UUID()});
        spectrum->waveform()->setRawAmplitudes(amplitudes);
        spectrum->waveform()->setT0({1e-6});
        spectrum->waveform()->setDt({1e-9});
        spectrum->storeStretchParameter(1.5e-6);
        spectrum->setStretchParameterFit({1.5e-6, 1e-9});
        DovArerevid::LineList lines;
        for (size_t l = 0; l < linesPerSpectrum; ++l) {
            auto line = DovArerevid::Line::make();
            line->setTimeAtPeakValue(1e-6 + double(l) * 2e-7);
            line->setHeight(float(l) / float(linesPerSpectrum));
            lines.push_back(std::move(line));
        }
        spectrum->setLines(std::move(lines));
        spectra.push_back(std::move(spectrum));
        if (count == 10'000) mutexSpectra.push_back(std::make_shared<MutexSpectrum>());
    }
    return spectra;
}

// Made on the main thread before any benchmark runs, then only read.
const Spectra& spectra(size_t count) {
    static std::map<size_t, Spectra> made;
    const auto found = made.find(count);
    if (found != made.end()) return found->second;
    return made.emplace(count, makeSpectra(count)).first->second;
}

void BM_SpectraWrite(benchmark::State& state) {
    const auto& all = spectra(size_t(state.range(0)));
    for (auto _ : state) {
        auto bytes = Support::PropertyListEncoder().encode(all);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["spectra_per_s"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

// The property-list writer alone, from the tree built beforehand, as libplist's writer is timed.
void BM_PropertyListWrite(benchmark::State& state) {
    const auto tree =
        Support::encodeToValue(spectra(size_t(state.range(0))), Support::PropertyListEncoder().codingOptions());
    for (auto _ : state) {
        auto bytes = Support::PropertyListSerialization::binaryData(tree);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["spectra_per_s"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LibplistWrite(benchmark::State& state) {
    if (state.range(0) > libplistLimit) {
        state.SkipWithError("above the libplist limit");
        for (auto _ : state) {
        }
        return;
    }
    PlistTree tree;
    tree.root = plistOf(
        Support::encodeToValue(spectra(size_t(state.range(0))), Support::PropertyListEncoder().codingOptions()));
    for (auto _ : state) {
        char* bytes = nullptr;
        uint32_t length = 0;
        plist_to_bin(tree.root, &bytes, &length);
        benchmark::DoNotOptimize(bytes);
        plist_to_bin_free(bytes);
    }
    state.counters["spectra_per_s"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SpectraRead(benchmark::State& state) {
    const auto bytes = Support::PropertyListEncoder().encode(spectra(size_t(state.range(0))));
    for (auto _ : state) {
        auto read = Support::PropertyListDecoder().decode<Spectra>(bytes);
        if (read.size() != size_t(state.range(0))) state.SkipWithError("spectra lost");
        benchmark::DoNotOptimize(read.data());
    }
    state.counters["spectra_per_s"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LibplistRead(benchmark::State& state) {
    const auto document = Support::PropertyListEncoder().encode(spectra(size_t(state.range(0))));
    const char* bytes = reinterpret_cast<const char*>(document.data());
    const auto length = uint32_t(document.size());
    for (auto _ : state) {
        plist_t tree = nullptr;
        plist_from_bin(bytes, length, &tree);
        benchmark::DoNotOptimize(tree);
        plist_free(tree);
    }
    state.counters["spectra_per_s"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

// ---- guarded reads ----

constexpr int readsPerIteration = 10'000;

const std::shared_ptr<Events::Spectrum>& sharedSpectrum() {
    static const auto spectrum = Events::Spectrum::make();
    return spectrum;
}

const MutexDouble& sharedDouble() {
    static const MutexDouble value;
    return value;
}

void BM_GuardedReadOneField(benchmark::State& state) {
    const auto& spectrum = *sharedSpectrum();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < readsPerIteration; ++i)
            sum += spectrum.wfIntegral();
        benchmark::DoNotOptimize(sum);
    }
}

void BM_MutexReadOneField(benchmark::State& state) {
    const auto& value = sharedDouble();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < readsPerIteration; ++i)
            sum += value.read();
        benchmark::DoNotOptimize(sum);
    }
}

void BM_GuardedReadManySpectra(benchmark::State& state) {
    const auto& all = spectra(10'000);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& spectrum : all)
            sum += spectrum->wfIntegral();
        benchmark::DoNotOptimize(sum);
    }
}

void BM_MutexReadManySpectra(benchmark::State& state) {
    const auto& all = mutexSpectra;
    for (auto _ : state) {
        double sum = 0;
        for (const auto& object : all)
            sum += object->value.read();
        benchmark::DoNotOptimize(sum);
    }
}

void ratio(const Bench::BenchReporter& reporter, const std::string& ours, const std::string& baseline, const char* what,
           const char* aim) {
    const auto a = reporter.seconds(ours), b = reporter.seconds(baseline);
    if (a && b)
        std::printf("%s: %.3f times the baseline (%.6f s vs %.6f s; aim: %s)\n", what, *a / *b, *a, *b, aim);
    else if (a)
        std::printf("%s: %.6f s (baseline not run at this size)\n", what, *a);
}

// Milliseconds per spectrum at each size: a linear writer keeps them alike.
void perSpectrum(const Bench::BenchReporter& reporter, const std::string& name, const char* what) {
    std::printf("%s per spectrum:", what);
    for (const auto size : sizes)
        if (const auto seconds = reporter.seconds(name + "/" + std::to_string(size) + "/"))
            std::printf(" %.4f ms at %lld;", 1e3 * *seconds / double(size), (long long)size);
    std::printf("\n");
}

void report(const Bench::BenchReporter& reporter) {
    perSpectrum(reporter, "BM_SpectraWrite", "writing (coding and property list)");
    perSpectrum(reporter, "BM_PropertyListWrite", "property-list writer alone");
    for (const auto size : sizes) {
        const std::string arg = "/" + std::to_string(size) + "/";
        const std::string count = std::to_string(size) + " spectra";
        ratio(reporter, "BM_SpectraWrite" + arg, "BM_LibplistWrite" + arg, (count + ": writing vs libplist").c_str(),
              "at most 2");
        ratio(reporter, "BM_PropertyListWrite" + arg, "BM_LibplistWrite" + arg,
              (count + ": the writer alone vs libplist").c_str(), "at most 2");
        ratio(reporter, "BM_SpectraRead" + arg, "BM_LibplistRead" + arg, (count + ": reading vs libplist").c_str(),
              "at most 2");
    }
    ratio(reporter, "BM_GuardedReadOneField", "BM_MutexReadOneField", "8 threads reading one field vs std::mutex",
          "at most 1");
    ratio(reporter, "BM_GuardedReadManySpectra", "BM_MutexReadManySpectra",
          "8 threads reading 10,000 spectra vs std::mutex", "at most 1");
}

void sized(benchmark::internal::Benchmark* benchmark) {
    for (const auto size : sizes)
        benchmark->Arg(size);
    benchmark->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace

BENCHMARK(BM_SpectraWrite)->Apply(sized);
BENCHMARK(BM_PropertyListWrite)->Apply(sized);
BENCHMARK(BM_LibplistWrite)->Apply(sized);
BENCHMARK(BM_SpectraRead)->Apply(sized);
BENCHMARK(BM_LibplistRead)->Apply(sized);
BENCHMARK(BM_GuardedReadOneField)->Threads(8)->UseRealTime();
BENCHMARK(BM_MutexReadOneField)->Threads(8)->UseRealTime();
BENCHMARK(BM_GuardedReadManySpectra)->Threads(8)->UseRealTime();
BENCHMARK(BM_MutexReadManySpectra)->Threads(8)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--libplist-limit=", 0) == 0) libplistLimit = std::atoll(argv[i] + 17);
    // Made before the threaded benchmarks read them.
    for (const auto size : sizes)
        spectra(size_t(size));
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    benchmark::Shutdown();
    return 0;
}
