// Fits per second of the curve fitter on a Gaussian line with a linear
// background (2,000 samples, 5 free parameters), against MINPACK's lmdif on
// the same problem with the same tolerances, in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <cminpack.h>

#include "BenchReporter.hpp"
#include "NumericalMethods/fitting/MPFit.hpp"

using NumericalMethods::MPFit;
using NumericalMethods::ParameterInfo;

namespace {

constexpr int sampleCount = 2000;
// Same order as p in lineWithBackground: amplitude, centre, width, offset, slope. Both benchmarks
// start here, some way from the values in Problem, so the fit has real steps to take. The width
// must not be 0, since the model divides by it.
const std::vector<double> startValues{8, 480, 40, 1.5, 0.002};

// A·exp(-½((x - μ)/σ)²) + b0 + b1·x
inline double lineWithBackground(double x, const double* p) {
    const double z = (x - p[1]) / p[2];
    return p[0] * std::exp(-0.5 * z * z) + p[3] + p[4] * x;
}

struct Problem {
    std::vector<double> x, y;
    Problem() {
        std::mt19937 engine(42);
        std::normal_distribution<double> noise(0, 0.2);
        const double truth[5] = {10, 500, 35, 2, 0.001};
        for (int i = 0; i < sampleCount; ++i) {
            x.push_back(i * 0.5);
            y.push_back(lineWithBackground(x.back(), truth) + noise(engine));
        }
    }
};

// Built on the first call and shared afterwards. Both benchmarks call it ahead of their loops,
// which keeps the generation out of the timing.
const Problem& problem() {
    static const Problem p;
    return p;
}

void BM_MPFit(benchmark::State& state) {
    const Problem& data = problem();
    // Equals the noise's standard deviation and the divisor in residuals; change the three
    // together, or the two fits no longer weigh the data alike.
    std::vector<double> errors(sampleCount, 0.2);
    for (auto _ : state) {
        // The fitter and its parameter list are made inside the loop, so their construction counts
        // as part of a fit, as does the vector the model returns for every evaluation.
        MPFit fitter([](const std::vector<double>& x, const std::vector<double>& p,
                        const std::optional<std::vector<double>>&) {
            std::vector<double> values(x.size());
            for (size_t i = 0; i < x.size(); ++i) values[i] = lineWithBackground(x[i], p.data());
            return values;
        });
        MPFit::ParameterList parameters;
        for (double v : startValues) parameters.push_back(ParameterInfo::make({.value = v}));
        auto result = fitter.fitData(data.x, data.y, errors, std::nullopt, parameters, std::nullopt, false, 1, 1e-10,
                                     1e-10, 1e-10);
        benchmark::DoNotOptimize(result);
    }
    state.counters["fits/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Callback for lmdif, which passes the data back through p. A deviation of 0.4 becomes a residual
// of 2; returning 0 lets the fit go on, a negative value would end it.
int residuals(void* p, int m, int, const double* b, double* fvec, int) {
    const Problem& data = *static_cast<const Problem*>(p);
    for (int i = 0; i < m; ++i) fvec[i] = (data.y[i] - lineWithBackground(data.x[i], b)) / 0.2;
    return 0;
}

void BM_MinpackLmdif(benchmark::State& state) {
    const Problem& data = problem();
    const int m = sampleCount, n = 5;
    // Work arrays in the sizes lmdif demands, allocated once outside the timing. fjac holds one
    // column of m values per parameter, 10,000 in all.
    std::vector<double> b, fvec(m), diag(n), fjac(m * n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(m);
    std::vector<int> ipvt(n);
    for (auto _ : state) {
        // lmdif leaves its solution in b. Without this reset, every fit after the first would
        // start at the answer and look far too fast.
        b = startValues;
        int nfev = 0;
        // At most 200 * 6 = 1200 calls of residuals. Mode 1 lets lmdif fill diag with its own
        // scaling. The const_cast is needed for the void pointer; residuals casts back to const.
        const int info = lmdif(residuals, const_cast<Problem*>(&data), m, n, b.data(), fvec.data(), 1e-10, 1e-10,
                               1e-10, 200 * (n + 1), 0, diag.data(), 1, 100, 0, &nfev, fjac.data(), m, ipvt.data(),
                               qtf.data(), wa1.data(), wa2.data(), wa3.data(), wa4.data());
        benchmark::DoNotOptimize(info);
        benchmark::DoNotOptimize(b);
    }
    state.counters["fits/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_MPFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinpackLmdif)->Unit(benchmark::kMillisecond);

// Keeps each run's time per fit so that the ratio can be printed at the end.

} // namespace

int main(int argc, char** argv) {
    // Each fit logs its outcome at info level; keep the timing free of it.
    setenv("CORVALE_LOG_LEVEL", "warn", 0);
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.seconds("BM_MPFit");
    const auto minpack = reporter.seconds("BM_MinpackLmdif");
    // A benchmark left out by a filter has no time, so no ratio is printed. With 2 ms against 1 ms
    // the line reads 2.00 and 50%.
    if (ours && minpack)
        std::printf("MPFit time per fit / MINPACK lmdif time per fit: %.2f (MPFit reaches %.0f%% of lmdif's fits per "
                    "second)\n",
                    *ours / *minpack, 100 * *minpack / *ours);
    benchmark::Shutdown();
    return 0;
}
