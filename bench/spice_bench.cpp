// SPK states per second from a type-2 (Chebyshev) segment through the kernel
// reader, beside a plain Chebyshev evaluation of the same coefficients read
// once into memory; and UTC to ephemeris time conversions per second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchReporter.hpp"
#include "spice/toolkit/Internal.hpp"
#include "spice/toolkit/Toolkit.hpp"

namespace {

const std::string data = std::string(CORVALE_SOURCE_DIR) + "/tests/data/spice/";
constexpr double start = 244296100.0, span = 172000.0;

void load() {
    static bool loaded = false;
    if (loaded) return;
    SpiceToolkit::furnsh(data + "de430sub.bsp");
    SpiceToolkit::furnsh(data + "naif0012.tls");
    loaded = true;
}

bool broken(benchmark::State& state) {
    if (!SpiceToolkit::failed()) return false;
    state.SkipWithError(SpiceToolkit::getmsg("LONG").c_str());
    return true;
}

void spkStates(benchmark::State& state) {
    load();
    double lt = 0, et = start, sum = 0;
    for (auto _ : state) {
        const auto s = SpiceToolkit::spkez(301, et, "J2000", "NONE", 3, lt);
        sum += s[0] + s[3];
        et += 17.3;
        if (et > start + span) et = start;
    }
    benchmark::DoNotOptimize(sum);
    if (broken(state)) return;
    state.counters["states/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The same segment's records, copied out once; evaluation is the textbook loop.
void plainChebyshev(benchmark::State& state) {
    load();
    using namespace SpiceToolkit::detail;
    const SpkSegment* seg = nullptr;
    for (const auto& k : SpiceToolkit::detail::state().kernels)
        for (const auto& s : k.spk)
            if (s.target == 301) seg = &s;
    const double init = seg->meta[0], intlen = seg->meta[1];
    const long long rsize = static_cast<long long>(seg->meta[2]), n = static_cast<long long>(seg->meta[3]);
    std::vector<double> words(static_cast<std::size_t>(rsize * n));
    seg->daf->words(seg->first, rsize * n, words.data());
    const int degree = static_cast<int>((rsize - 2) / 3);
    std::vector<double> t(degree), dt(degree);
    double et = start, sum = 0;
    for (auto _ : state) {
        const long long i = std::min(n - 1, static_cast<long long>((et - init) / intlen));
        const double* r = &words[static_cast<std::size_t>(i * rsize)];
        const double s = (et - r[0]) / r[1];
        t[0] = 1;
        t[1] = s;
        dt[0] = 0;
        dt[1] = 1;
        for (int k = 2; k < degree; ++k) {
            t[k] = 2 * s * t[k - 1] - t[k - 2];
            dt[k] = 2 * t[k - 1] + 2 * s * dt[k - 1] - dt[k - 2];
        }
        double out[6] = {};
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < degree; ++k) {
                out[c] += r[2 + c * degree + k] * t[k];
                out[c + 3] += r[2 + c * degree + k] * dt[k];
            }
        sum += out[0] + out[3] / r[1];
        et += 17.3;
        if (et > start + span) et = start;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["states/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void utcToEt(benchmark::State& state) {
    load();
    double sum = 0;
    for (auto _ : state) sum += SpiceToolkit::utc2et("2007-09-30T12:34:56.789");
    benchmark::DoNotOptimize(sum);
    if (broken(state)) return;
    state.counters["conversions/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("SPK.type2.spkez", spkStates);
    benchmark::RegisterBenchmark("Chebyshev.plain", plainChebyshev);
    benchmark::RegisterBenchmark("Time.utc2et", utcToEt);
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto a = reporter.seconds("SPK.type2.spkez"), b = reporter.seconds("Chebyshev.plain"); a && b)
        std::printf("SPK.type2.spkez / Chebyshev.plain = %.2f\n", *a / *b);
    benchmark::Shutdown();
    return 0;
}
