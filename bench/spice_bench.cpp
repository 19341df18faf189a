// SPK states per second through the kernel reader, beside a plain Chebyshev
// evaluation of the same segment's coefficients read once into memory at the
// same epochs; and UTC to ephemeris time conversions per second.
//
// Two pairs of one type-2 segment each: the Moon relative to the Earth-Moon
// barycentre (a body and its centre below the solar-system barycentre) and the
// Earth-Moon barycentre relative to the solar-system barycentre. Every
// measurement is repeated, and the repetitions of all of them run in a random
// interleaving (see `main`), so that the reader and its baseline see the same
// machine rather than one stretch of it each; the median repetition stands for
// each.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchArguments.hpp"
#include "BenchReporter.hpp"
#include "spice/toolkit/Internal.hpp"
#include "spice/toolkit/Toolkit.hpp"

namespace {

const std::string data = std::string(CORVALE_SOURCE_DIR) + "/tests/data/spice/";
constexpr double start = 244296100.0, span = 172000.0, step = 17.3;

struct Pair {
    int target, centre;
    const char* name;
};
const Pair pairs[] = {{301, 3, "Moon/EMB"}, {3, 0, "EMB/SSB"}};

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

void spkStates(benchmark::State& state, Pair pair) {
    load();
    double lt = 0, et = start, sum = 0;
    for (auto _ : state) {
        const auto s = SpiceToolkit::spkez(pair.target, et, "J2000", "NONE", pair.centre, lt);
        sum += s[0] + s[3];
        et += step;
        if (et > start + span) et = start;
    }
    benchmark::DoNotOptimize(sum);
    if (broken(state)) return;
    state.counters["states/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The segment's records, copied out once; evaluation is the textbook loop
// giving the same state (positions and their rates).
void plainChebyshev(benchmark::State& state, Pair pair) {
    load();
    using namespace SpiceToolkit::detail;
    const SpkSegment* seg = nullptr;
    for (const auto& k : SpiceToolkit::detail::state().kernels)
        for (const auto& s : k.spk)
            if (s.target == pair.target && s.center == pair.centre) seg = &s;
    if (!seg) {
        state.SkipWithError("no such segment");
        return;
    }
    const double init = seg->meta[0], intlen = seg->meta[1];
    const long long rsize = static_cast<long long>(seg->meta[2]), n = static_cast<long long>(seg->meta[3]);
    std::vector<double> words(static_cast<std::size_t>(rsize * n));
    seg->daf->words(seg->first, rsize * n, words.data());
    const int degree = static_cast<int>((rsize - 2) / 3);
    std::vector<double> t(degree), dt(degree);
    double et = start, sum = 0;
    for (auto _ : state) {
        const long long i = std::clamp(static_cast<long long>(std::floor((et - init) / intlen)), 0LL, n - 1);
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
        for (int c = 0; c < 3; ++c) {
            for (int k = 0; k < degree; ++k) {
                out[c] += r[2 + c * degree + k] * t[k];
                out[c + 3] += r[2 + c * degree + k] * dt[k];
            }
            out[c + 3] /= r[1];
        }
        sum += out[0] + out[3];
        et += step;
        if (et > start + span) et = start;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["states/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void utcToEt(benchmark::State& state) {
    load();
    double sum = 0;
    for (auto _ : state)
        sum += SpiceToolkit::utc2et("2007-09-30T12:34:56.789");
    benchmark::DoNotOptimize(sum);
    if (broken(state)) return;
    state.counters["conversions/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv) {
    for (const Pair& p : pairs) {
        const std::string suffix = "/" + std::to_string(p.target) + "/" + std::to_string(p.centre);
        benchmark::RegisterBenchmark(("SPK.type2.spkez" + suffix).c_str(), spkStates, p)->Repetitions(5);
        benchmark::RegisterBenchmark(("Chebyshev.plain" + suffix).c_str(), plainChebyshev, p)->Repetitions(5);
    }
    benchmark::RegisterBenchmark("Time.utc2et", utcToEt)->Repetitions(5);
    Bench::BenchArguments arguments(argc, argv);
    benchmark::Initialize(&arguments.count, arguments.values.data());
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Pair& p : pairs) {
        const std::string suffix = "/" + std::to_string(p.target) + "/" + std::to_string(p.centre) + "/";
        const auto ours = reporter.seconds("SPK.type2.spkez" + suffix),
                   plain = reporter.seconds("Chebyshev.plain" + suffix);
        if (ours && plain)
            std::printf("SPK geometric states %s: %.2f of the plain Chebyshev loop (%.2f M states/s against %.2f M)\n",
                        p.name, *plain / *ours, 1e-6 / *ours, 1e-6 / *plain);
    }
    benchmark::Shutdown();
    return 0;
}
