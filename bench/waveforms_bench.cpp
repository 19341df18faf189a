// The waveform pulse fit: one impact-plasma fit of a 2,000-sample waveform
// through the waveform's own entry points (parameter preparation, fit, stored
// result), against MINPACK's lmdif on the same samples, curve, start values and
// tolerances; and the whole processing of 1,000 waveforms (baseline and noise,
// fit, fitted baseline, maximum and rise time) on all cores against the same
// work on one core, in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include <cminpack.h>

#include "BenchReporter.hpp"
#include "Waveforms/waveform/Waveform.hpp"

using Waveforms::Waveform;
using Waveforms::WaveformModel;

namespace {

// Fits synthetic noisy pulses with the waveform class and with MINPACK, then pushes a thousand of
// them through the full processing on all cores and on one. noisyPulse() makes the samples from
// the curve given by truth, makeWaveform() wraps them in a new Waveform, and the fit benchmarks
// both use the pulse of seed 1. The processing runs share the read-only set from thousandPulses(),
// and each worker handles its own waveforms. main compares the reported times once all benchmarks
// have finished.
constexpr int sampleCount = 2000;
constexpr double step = 5e-8;
// In the order residuals() reads them: amplitude, rise constant, decay constant, offset and onset.
// The onset of 1e-5 s is sample 200 of 2,000, so the samples before it carry only offset and
// noise.
const std::vector<double> truth{2.0, 1.5e-6, 4.0e-5, 0.05, 1.0e-5};

// The seed alone decides the noise, so two calls with the same seed return equal samples.
std::vector<float> noisyPulse(unsigned seed) {
    std::vector<double> times(sampleCount);
    for (int i = 0; i < sampleCount; ++i) times[i] = i * step;
    const auto curve = WaveformModel(WaveformModel::Case::noShielding).evaluate(times, truth);
    std::mt19937 engine(seed);
    std::normal_distribution<float> noise(0, 0.02f);
    std::vector<float> samples(sampleCount);
    for (int i = 0; i < sampleCount; ++i) samples[i] = float(curve[i]) + noise(engine);
    return samples;
}

std::shared_ptr<Waveform> makeWaveform(const std::vector<float>& samples) {
    auto w = Waveform::make();
    w->setRawAmplitudesUnsafe(samples);
    w->setT0({0});
    w->setDt({step});
    // The same 0.02 is the spread of the noise in noisyPulse() and the divisor in residuals();
    // change them together, or the two fits no longer work from the same noise level.
    w->setRmsNoise(0.02);
    return w;
}

// What the event processing does with one channel.
double process(const std::vector<float>& samples) {
    // A new waveform per call, so concurrent calls share nothing they write to.
    const auto w = makeWaveform(samples);
    w->statistics(0, 150);
    // The model has to be set before start values are prepared for it, and those have to exist
    // before the fit.
    w->setFitModel(WaveformModel(WaveformModel::Case::noShielding));
    w->prepareFitParameters(false);
    w->fit(std::nullopt, std::nullopt, false, 0);
    const auto baseline = w->takeFittedBaseline().value_or(0);
    const auto maximum = w->fittedMaximum();
    const auto rise = w->fittedRiseTime();
    // The sum has no physical meaning; it makes the caller depend on every result so that none of
    // the work can be dropped. A missing maximum or rise time adds 0.
    return baseline + (maximum ? maximum->second : 0) + (rise ? rise->second - rise->first : 0);
}

void BM_WaveformPulseFit(benchmark::State& state) {
    const auto samples = noisyPulse(1);
    for (auto _ : state) {
        // Built anew in each pass because the fit stores its result in the waveform. Its
        // construction is therefore part of the measured time.
        const auto w = makeWaveform(samples);
        w->setFitModel(WaveformModel(WaveformModel::Case::noShielding));
        w->prepareFitParameters(false);
        w->fit(std::nullopt, std::nullopt, false, 0);
        benchmark::DoNotOptimize(w->fitParameters());
    }
    state.counters["fits/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

struct MinpackProblem {
    std::vector<double> x, y;
};

int residuals(void* p, int m, int, const double* b, double* fvec, int) {
    const auto& data = *static_cast<const MinpackProblem*>(p);
    for (int i = 0; i < m; ++i) {
        const double t = data.x[i] - b[4];
        // Before the onset only the offset counts. After it the value is offset + amplitude * (1 -
        // exp(-t / rise)) * exp(-t / decay), where expm1 keeps its precision for small t. With the
        // numbers of truth, t = 1.5e-6 gives 0.05 + 2 * 0.632 * 0.963 = 1.27.
        const double value = t < 0 ? b[3] : b[3] - b[0] * std::expm1(-t / b[1]) * std::exp(-t / b[2]);
        fvec[i] = (data.y[i] - value) / 0.02;
    }
    // A negative value would tell lmdif to stop.
    return 0;
}

void BM_MinpackPulseFit(benchmark::State& state) {
    const auto samples = noisyPulse(1);
    MinpackProblem data;
    for (int i = 0; i < sampleCount; ++i) {
        data.x.push_back(i * step);
        data.y.push_back(samples[i]);
    }
    // The waveform fit's own start values: amplitude = maximum, then 1 µs, 50 µs, 0, 0.
    const float maximum = *std::max_element(samples.begin(), samples.end());
    const std::vector<double> start{maximum, 1e-6, 5e-5, 0, 0};
    const int m = sampleCount, n = 5;
    // The work arrays lmdif asks for: m entries for the residuals and wa4, m * n = 10,000 for the
    // Jacobian, n for the others. They are allocated once, outside the timing.
    std::vector<double> b, fvec(m), diag(n), fjac(m * n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(m);
    std::vector<int> ipvt(n);
    for (auto _ : state) {
        // lmdif overwrites b with its solution, so without this reset every later pass would start
        // at the optimum and finish too quickly.
        b = start;
        int nfev = 0;
        // All three tolerances are 1e-10, and at most 200 * 6 = 1,200 evaluations are allowed. The
        // Jacobian comes from forward differences.
        const int info = lmdif(residuals, &data, m, n, b.data(), fvec.data(), 1e-10, 1e-10, 1e-10, 200 * (n + 1), 0,
                               diag.data(), 1, 100, 0, &nfev, fjac.data(), m, ipvt.data(), qtf.data(), wa1.data(),
                               wa2.data(), wa3.data(), wa4.data());
        benchmark::DoNotOptimize(info);
        benchmark::DoNotOptimize(b);
    }
    state.counters["fits/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Seeds 10 to 1,009 give a thousand different pulses, made on the first call and kept.
const std::vector<std::vector<float>>& thousandPulses() {
    static const auto pulses = [] {
        std::vector<std::vector<float>> all;
        for (unsigned i = 0; i < 1000; ++i) all.push_back(noisyPulse(i + 10));
        return all;
    }();
    return pulses;
}

void runProcessing(unsigned threads) {
    const auto& pulses = thousandPulses();
    std::vector<double> results(pulses.size());
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Worker t takes every threads-th pulse: of 8 workers, number 3 gets 3, 11, 19 and so
            // on. Each result is written by exactly one worker, so no lock is needed.
            for (size_t i = t; i < pulses.size(); i += threads) results[i] = process(pulses[i]);
        });
    // Destroying a jthread joins it, so all results are complete before the next line uses them.
    workers.clear();
    benchmark::DoNotOptimize(results);
}

void BM_ProcessWaveformsAllCores(benchmark::State& state) {
    // hardware_concurrency() may return 0 when the number is unknown; no worker would then start.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    // Makes the pulses now, or the first timed pass would include generating them.
    thousandPulses();
    for (auto _ : state) runProcessing(threads);
    state.counters["waveforms/s"] = benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["threads"] = threads;
}

void BM_ProcessWaveformsOneCore(benchmark::State& state) {
    thousandPulses();
    for (auto _ : state) runProcessing(1);
    state.counters["waveforms/s"] = benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_WaveformPulseFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinpackPulseFit)->Unit(benchmark::kMillisecond);
// Wall-clock time, since the work happens on worker threads and hardly any on the thread being
// timed.
BENCHMARK(BM_ProcessWaveformsAllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ProcessWaveformsOneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

// The final 0 passed to setenv keeps a log level that the caller has already set.
int main(int argc, char** argv) {
    // Each fit logs its outcome at info level; keep the timing free of it.
    setenv("CORVALE_LOG_LEVEL", "warn", 0);
    benchmark::Initialize(&argc, argv);
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.seconds("BM_WaveformPulseFit");
    const auto minpack = reporter.seconds("BM_MinpackPulseFit");
    if (ours && minpack)
        std::printf("Waveform pulse fit time / MINPACK lmdif time on the same pulse: %.2f\n", *ours / *minpack);
    const auto all = reporter.seconds("BM_ProcessWaveformsAllCores");
    const auto one = reporter.seconds("BM_ProcessWaveformsOneCore");
    // One-core time over all-core time, so 8 s against 2 s prints as 4.00.
    if (all && one)
        std::printf("1,000 waveforms processed: one core / all cores = %.2f (speed-up on %u threads)\n", *one / *all,
                    std::max(1u, std::thread::hardware_concurrency()));
    benchmark::Shutdown();
    return 0;
}
