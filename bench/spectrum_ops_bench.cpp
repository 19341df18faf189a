// Speed of a spectrum's operations. The waveform integral and the denoised
// amplitudes of a 65,536-sample waveform, each beside the bare noise filter
// run on the same samples with the same settings (aim: at most 1.5 times the
// filter), for the Lee and the wavelet filter. makeCopy() of a spectrum with
// 8 waveforms of 8,192 samples beside a plain copy of their sample arrays
// (aim: at most 2 times). Prints the ratios, from the medians of repetitions
// run interleaved (see main), with the load average of the run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BenchArguments.hpp"
#include "BenchReporter.hpp"
#include "DovArerevid/integration/MassSpectrum+Integration.hpp"
#include "events/spectrum/Spectrum.hpp"

namespace {

// Builds synthetic spectra, times each spectrum operation beside a baseline that does only its
// core work, and divides the reported times at the end. The argument given by DenseRange reaches a
// benchmark as state.range(0), picks an entry of filters, and returns as the suffix /0 or /1 in
// the names main looks up. Spectra are built before the timed loops, one per benchmark run, so no
// run sees another's stored results. The reporter has times to give only after
// RunSpecifiedBenchmarks, so the ratios come last.
constexpr size_t longWaveform = 65'536, stageSamples = 8'192, waveformCount = 8;
const NumericalMethods::NoiseFilter filters[] = {NumericalMethods::NoiseFilter::lee,
                                                 NumericalMethods::NoiseFilter::wavelet};
constexpr int depth = 3;

// A ripple of at most 0.01 plus a Gaussian peak of height 0.5 at 2e-5 s, which is sample 20,000.
// The values depend on the index alone, so every call with the same n gives the same waveform.
// With n = 8,192 the times end at 8.191e-6 s, nearly 400 peak widths too early, so those waveforms
// hold just the ripple.
std::vector<float> samples(size_t n) {
    std::vector<float> amplitudes(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) * 1e-9;
        amplitudes[i] = float(0.01 * std::sin(0.7 * double(i)) * std::cos(1.3 * double(i)) +
                              0.5 * std::exp(-std::pow((t - 2e-5) / 3e-8, 2)));
    }
    return amplitudes;
}

// Stretch 1e-6, shift 1e-7, samples 1 ns apart: the integral runs over
// nearly the whole waveform (masses up to 4,000).
std::shared_ptr<Events::Spectrum> longSpectrum() {
    auto spectrum = Events::Spectrum::make();
    spectrum->storeStretchParameter(1e-6);
    spectrum->storeShiftParameter(1e-7);
    spectrum->waveform()->setRawAmplitudes(samples(longWaveform));
    spectrum->waveform()->setT0({0.0});
    spectrum->waveform()->setDt({1e-9});
    // BM_DenoisingFilter reads this value back through rmsNoise() and hands it to its filter.
    spectrum->setRmsNoise(0.01);
    return spectrum;
}

// The upper mass of 4,000 falls at 1e-7 + 1e-6 * sqrt(4,000) = 6.33e-5 s, inside the waveform's
// 6.55e-5 s. The peak at 2e-5 s lies at mass 19.9 squared, about 396, so it is part of the
// integral.
const std::vector<double> integralRange{1e-8, 4'000};

void BM_Integral(benchmark::State& state) {
    const auto spectrum = longSpectrum();
    const auto filter = filters[state.range(0)];
    for (auto _ : state) {
        spectrum->integrateSpectrumWafeform(integralRange, filter, depth, {});
        benchmark::DoNotOptimize(spectrum->wfIntegral());
    }
}

// The filter of the integral alone, on the samples it integrates.
void BM_IntegralFilter(benchmark::State& state) {
    const auto spectrum = longSpectrum();
    const auto filter = filters[state.range(0)];
    // Cut out once, before the timing. The shift, the stretch and the upper mass are written out
    // again here, so a change in longSpectrum() or integralRange has to be repeated in this line.
    const auto window =
        spectrum->getTimeOfFlightData(std::vector<double>{1e-7 + integralRange[0], 1e-7 + 1e-6 * std::sqrt(4'000.0)});
    for (auto _ : state) {
        // The filter overwrites its input, so each pass needs a fresh copy; otherwise later passes
        // would filter samples that are already smooth. The copy counts towards the baseline's
        // time.
        auto amplitudes = window->amplitudes;
        DovArerevid::Integration::filter(amplitudes, filter, depth);
        benchmark::DoNotOptimize(amplitudes.data());
    }
}

Waveforms::DenoisingParameters parameters(NumericalMethods::NoiseFilter filter) {
    Waveforms::DenoisingParameters p;
    p.filter = filter;
    p.filterDepth = depth;
    p.waveletFrequencyCutoff = 5;
    p.waveletType = NumericalMethods::WlWaveletType::symlet;
    p.waveletPar = 8;
    p.waveletThreshold = NumericalMethods::WlThresholding::mad;
    // The baseline does not hand this flag to its filter call, so whatever work it causes in
    // denoised() shows up in the ratio.
    p.removeBackground = true;
    return p;
}

void BM_Denoised(benchmark::State& state) {
    const auto spectrum = longSpectrum();
    const auto p = parameters(filters[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(spectrum->denoised(p).data());
}

void BM_DenoisingFilter(benchmark::State& state) {
    const auto spectrum = longSpectrum();
    const auto p = parameters(filters[state.range(0)]);
    // Samples and noise are fetched ahead of the loop, which leaves one copy and the filter call
    // as the timed work.
    const auto source = spectrum->amplitude();
    const float noise = float(spectrum->rmsNoise());
    for (auto _ : state) {
        auto amplitudes = source;
        p.filter.apply(amplitudes, int(p.filterDepth), std::nullopt, false, int(p.waveletFrequencyCutoff),
                       p.waveletType, int(p.waveletPar), p.waveletThreshold, {}, noise);
        benchmark::DoNotOptimize(amplitudes.data());
    }
}

// The time-of-flight waveform and seven gain stages of 8,192 samples each.
std::shared_ptr<Events::Spectrum> stagedSpectrum() {
    auto spectrum = Events::Spectrum::make();
    spectrum->waveform()->setRawAmplitudes(samples(stageSamples));
    spectrum->waveform()->setT0({0.0});
    spectrum->waveform()->setDt({1e-9});
    std::vector<Events::Spectrum::WaveformPtr> stages;
    // Starts at 1 because the time-of-flight waveform is already the first of the eight, which
    // leaves seven stages.
    for (size_t i = 1; i < waveformCount; ++i) {
        auto stage = Waveforms::Waveform::make();
        stage->setRawAmplitudes(samples(stageSamples));
        stage->setT0({0.0});
        stage->setDt({1e-9});
        stages.push_back(stage);
    }
    spectrum->setGainStageWaveforms(stages);
    return spectrum;
}

void BM_MakeCopy(benchmark::State& state) {
    const auto spectrum = stagedSpectrum();
    for (auto _ : state)
        benchmark::DoNotOptimize(spectrum->makeCopy().get());
}

void BM_CopySampleArrays(benchmark::State& state) {
    const auto spectrum = stagedSpectrum();
    // The list starts with one element, the time-of-flight samples, and the loop appends the
    // stages, so it holds the same eight arrays as the spectrum.
    std::vector<std::vector<float>> arrays{spectrum->waveform()->rawAmplitudes()};
    for (const auto& stage : spectrum->gainStageWaveforms())
        arrays.push_back(stage->rawAmplitudes());
    for (auto _ : state) {
        // Allocates, copies and, at the end of the pass, frees 8 * 8,192 floats, 256 KiB in all.
        auto copies = arrays;
        benchmark::DoNotOptimize(copies.data());
    }
}

// Prints nothing if either benchmark has no time, for instance when a command-line filter left it
// out, or if the baseline's time is zero and the division would be meaningless. Times of 3 ms and
// 2 ms print as 1.500.
void ratio(const Bench::BenchReporter& reporter, const std::string& ours, const std::string& baseline,
           const std::string& what, const char* aim) {
    const auto a = reporter.seconds(ours), b = reporter.seconds(baseline);
    if (a && b && *b > 0)
        std::printf("%s: %.3f times the baseline (%.6f s vs %.6f s; aim: %s)\n", what.c_str(), *a / *b, *a, *b, aim);
}

} // namespace

// The range must stay within the indices of filters, and main spells out the same two suffixes; a
// third filter needs all three places changed.
BENCHMARK(BM_Integral)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntegralFilter)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Denoised)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenoisingFilter)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopySampleArrays)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    Bench::BenchArguments arguments(argc, argv);
    benchmark::Initialize(&arguments.count, arguments.values.data());
    Bench::BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* arg : {"/0", "/1"}) {
        const std::string name = std::string(arg) == "/0" ? "Lee" : "wavelet";
        ratio(reporter, std::string("BM_Integral") + arg, std::string("BM_IntegralFilter") + arg,
              "integral of 65,536 samples vs the " + name + " filter alone", "at most 1.5");
        ratio(reporter, std::string("BM_Denoised") + arg, std::string("BM_DenoisingFilter") + arg,
              "denoised 65,536 samples vs the " + name + " filter alone", "at most 1.5");
    }
    ratio(reporter, "BM_MakeCopy", "BM_CopySampleArrays", "makeCopy with 8 waveforms of 8,192 samples vs copying them",
          "at most 2");
    double load[3] = {0, 0, 0};
    // getloadavg returns how many averages it obtained, or -1 on failure, so the line appears only
    // if all three are there.
    if (getloadavg(load, 3) == 3) std::printf("load average: %.2f, %.2f, %.2f\n", load[0], load[1], load[2]);
    benchmark::Shutdown();
    return 0;
}
